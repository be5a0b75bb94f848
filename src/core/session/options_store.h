#pragma once

#include <QString>

#include <optional>

namespace dk {

class OptionsState;

// The options file as read: a key holding anything but "1" or "0" is absent
// (nullopt), so the check box keeps its designed state.
struct StoredOptions {
    std::optional<bool> beep_on_game_events;
    std::optional<bool> sound_on_game_events;
    std::optional<bool> background_sound;
    int sound_volume = 15000;
};

inline constexpr int kDefaultSoundVolume = 15000;
inline constexpr int kMaxSoundVolume = 65535;

// Reads section "Sound"; a missing file gives every default. A volume that is
// not a decimal integer gives the default; one out of range is clamped.
StoredOptions read_options(const QString &options_file);

// Writes the four keys at once ("1"/"0", the volume in decimal).
bool write_options(const QString &options_file, const OptionsState &options);

} // namespace dk
