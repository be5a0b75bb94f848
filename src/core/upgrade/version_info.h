#pragma once

#include <QDateTime>
#include <QString>

namespace dk {

struct UpgradeSettings;

// This program's version number, 248 for the project's version 2.48 (set in
// CMakeLists.txt, which the packages carry too), and how it is shown.
int program_version();
QString version_text(int version); // "2.48"

// Where the client looks for the version statement: --update-url, else
// the settings file's "UPGRADE"/"URL", else the default. Empty: no check.
QString resolve_update_url(const UpgradeSettings &settings, const QString &settings_file);

// The issue time of the newest statement this player's client accepted
// ("UPGRADE"/"ISSUED" in the settings file); invalid when none. A statement
// issued before it is a replay.
QDateTime read_newest_issued(const QString &settings_file);
bool write_newest_issued(const QString &settings_file, const QDateTime &issued);

} // namespace dk
