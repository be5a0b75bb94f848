#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace dk {

struct UpgradeSettings;

// This program's version number, 248 for the project's version 2.48 (set in
// CMakeLists.txt, which the packages carry too), and how it is shown.
int program_version();
QString version_text(int version); // "2.48"

// The operator's version information file: the newest program, where to
// download it, its exact size and SHA-256 digest, and a page for players
// whose program the system's package manager installed.
struct VersionInfo {
    int version = 0;
    QUrl url;
    qint64 size = 0;
    QByteArray sha256; // 64 lower-case hexadecimal digits
    QUrl page;         // may be empty
};

// Reads the JSON file; relative addresses are taken from base. nullopt when
// a field is missing or out of shape.
std::optional<VersionInfo> parse_version_info(const QByteArray &json, const QUrl &base);

// Where the client looks for the version information: --update-url, else
// the settings file's "UPGRADE"/"URL", else the default. Empty: no check.
QString resolve_update_url(const UpgradeSettings &settings, const QString &settings_file);

} // namespace dk
