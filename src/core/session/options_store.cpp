/*
 * Reads and writes the Sound section of the options file through QSettings in INI format. For each
 * check box, reading tells three cases apart: a missing file or key gives the designed default,
 * "1" or "0" give true or false, and anything else gives nullopt. A nullopt leaves that box alone
 * in apply_stored_options. Writing stores every value as text and then restricts the file to its
 * owner.
 */
#include "core/session/options_store.h"

#include "core/net/wire_values.h"
#include "core/session/local_files.h"
#include "core/session/options_state.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace dk {
namespace {

std::optional<bool> check_value(const QSettings &s, const QString &key)
{
    // The value is compared as text, so "true", " 1" or "01" count as neither value.
    const QString v = s.value(key).toString();
    if (v == u"1")
        return true;
    if (v == u"0")
        return false;
    return std::nullopt;
}

} // namespace

StoredOptions read_options(const QString &options_file)
{
    StoredOptions out;
    if (options_file.isEmpty() || !QFileInfo::exists(options_file)) {
        out.beep_on_game_events = true;
        out.sound_on_game_events = true;
        out.background_sound = false;
        return out;
    }
    QSettings s(options_file, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Sound"));
    // A missing key falls back to the default, while a present key holding a bad value yields
    // nullopt from check_value.
    const auto read = [&s](const QString &key, bool fallback) -> std::optional<bool> {
        if (!s.contains(key))
            return fallback;
        return check_value(s, key);
    };
    out.beep_on_game_events = read(QStringLiteral("Beep_On_Game_Events"), true);
    out.sound_on_game_events = read(QStringLiteral("Sound_On_Game_Events"), true);
    out.background_sound = read(QStringLiteral("Background_Sound"), false);
    if (s.contains(QStringLiteral("Sound_Volume"))) {
        // A volume that does not parse keeps the struct's 15000. Otherwise it is clamped in 64
        // bits before narrowing, so 70000 gives 65535, -3 gives 0 and huge values cannot overflow
        // int.
        const auto v = to_int64(s.value(QStringLiteral("Sound_Volume")).toString());
        if (v)
            out.sound_volume = int(std::clamp<qint64>(*v, 0, kMaxSoundVolume));
    }
    return out;
}

bool write_options(const QString &options_file, const OptionsState &options)
{
    if (options_file.isEmpty())
        return false;
    QSettings s(options_file, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Sound"));
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    s.setValue(QStringLiteral("Beep_On_Game_Events"), flag(options.beep_on_game_events));
    s.setValue(QStringLiteral("Sound_On_Game_Events"), flag(options.sound_on_game_events));
    s.setValue(QStringLiteral("Background_Sound"), flag(options.background_sound));
    s.setValue(QStringLiteral("Sound_Volume"), QString::number(options.sound_volume));
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError && make_private(options_file);
}

} // namespace dk
