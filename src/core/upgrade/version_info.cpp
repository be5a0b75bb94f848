/*
 * Gives the program's version number and its display text, and reads and writes the upgrade
 * entries of an INI settings file: the statement address and the issue time of the newest accepted
 * statement.
 */
#include "core/upgrade/version_info.h"

#include "core/session/local_files.h"
#include "core/upgrade/upgrade_settings.h"
#include "core/upgrade/version_statement.h"

#include <QFileInfo>
#include <QSettings>

namespace dk {

int program_version()
{
    return DK_PROGRAM_VERSION;
}

QString version_text(int version)
{
    // The hundreds are the major part and the rest is padded to two digits: 248 gives 2.48 and 205
    // gives 2.05.
    return QStringLiteral("%1.%2").arg(version / 100).arg(version % 100, 2, 10, QLatin1Char('0'));
}

QString resolve_update_url(const UpgradeSettings &settings, const QString &settings_file)
{
    if (!settings.url.isEmpty())
        return settings.url;
    // A stored address counts only if trimming leaves text. A missing file or a blank entry falls
    // back to default_url.
    if (!settings_file.isEmpty() && QFileInfo::exists(settings_file)) {
        const QString stored =
            QSettings(settings_file, QSettings::IniFormat).value(QStringLiteral("UPGRADE/URL")).toString().trimmed();
        if (!stored.isEmpty())
            return stored;
    }
    return settings.default_url;
}

QDateTime read_newest_issued(const QString &settings_file)
{
    if (settings_file.isEmpty() || !QFileInfo::exists(settings_file))
        return {};
    const QString text =
        QSettings(settings_file, QSettings::IniFormat).value(QStringLiteral("UPGRADE/ISSUED")).toString();
    // A missing entry, or one not in the statement's exact UTC form, yields an invalid time.
    return parse_statement_time(text).value_or(QDateTime());
}

bool write_newest_issued(const QString &settings_file, const QDateTime &issued)
{
    if (settings_file.isEmpty() || !issued.isValid())
        return false;
    {
        // The braces close QSettings before make_private() runs on the file. A sync error returns
        // false.
        QSettings s(settings_file, QSettings::IniFormat);
        s.setValue(QStringLiteral("UPGRADE/ISSUED"), statement_time(issued));
        s.sync();
        if (s.status() != QSettings::NoError)
            return false;
    }
    return make_private(settings_file);
}

} // namespace dk
