#pragma once

#include "core/session/options_state.h"

#include <QString>
#include <QStringView>

namespace dk {

class ClientCore;
class GameState;
struct StoredOptions;

// The sound files of the game events.
namespace sound_files {
inline constexpr QStringView background = u"background.wav";
inline constexpr QStringView before_game = u"before_game.wav";
inline constexpr QStringView round_start = u"round_start.wav";
inline constexpr QStringView after_bets_confirmed = u"after_bets_confirmed.wav";
inline constexpr QStringView round_stop = u"round_stop.wav";
inline constexpr QStringView win_on_round = u"win_on_round";
inline constexpr QStringView after_game = u"after_game.wav";
} // namespace sound_files

// A game event's sound, as the player's options allow it: first the beep
// (when the event beeps and "Beep on game events" is on), then the file
// (when "Sound on game events" is on). Every game subsystem calls this.
void play_event_sound(ClientCore &core, QStringView file, bool with_beep);

// The one sound channel: stops what plays and loops application folder +
// file; a missing file plays nothing.
void play_sound(ClientCore &core, QStringView file);
void stop_sound(ClientCore &core);

// The sound that fits the game at this moment ("" for none), from the room
// states, the round phase, the bets state and the round-win status.
QString fitting_game_sound(const GameState &game, int bets_state);

// The option rules. Each keeps core.options in step and announces the change;
// checking one of the two sound choices unchecks the other.
void set_beep_on_game_events(ClientCore &core, bool on);
void set_sound_on_game_events(ClientCore &core, bool on);
void set_background_sound(ClientCore &core, bool on);
void set_sound_volume(ClientCore &core, int volume);
void set_mask_mode(ClientCore &core, MaskMode mode);

// Applies the options file at start: each box that the file changes runs its
// rule, as a click would; then the volume.
void apply_stored_options(ClientCore &core, const StoredOptions &stored);

} // namespace dk
