/*
 * Carries out the player's sound options on the single SoundOutput channel. play_sound restarts
 * that channel with a looped file from the application folder, and play_event_sound gates beeps
 * and files by the options. fitting_game_sound picks the file that matches the current room
 * states, round phase and bets. The option setters write OptionsState and emit its signals, and
 * they keep game-event sound and background sound exclusive by switching the other one off.
 */
#include "core/session/event_sounds.h"

#include "core/game/game_state.h"
#include "core/session/client_core.h"
#include "core/session/options_store.h"
#include "core/table/bets_state.h"

#include <QFileInfo>

#include <algorithm>

namespace dk {

void play_sound(ClientCore &core, QStringView file)
{
    // Stopping first means the old sound ends even when the new file turns out to be missing.
    core.sound.stop();
    const QString path = core.session.application_folder + file.toString();
    // No fall-back to a system sound: a missing file stays silent.
    if (QFileInfo::exists(path))
        core.sound.play_looping(path);
}

void stop_sound(ClientCore &core)
{
    core.sound.stop();
}

void play_event_sound(ClientCore &core, QStringView file, bool with_beep)
{
    if (with_beep && core.options.beep_on_game_events)
        core.sound.beep();
    if (core.options.sound_on_game_events)
        play_sound(core, file);
}

QString fitting_game_sound(const GameState &game, int bets_state)
{
    // Checked in order: any room in state "0" comes before everything else, then round phase 0
    // with every room over, and only after those the running round.
    if (game.any_room_in(u"0"))
        return sound_files::before_game.toString();
    if (game.round_phase == 0 && game.every_room_over())
        return sound_files::after_game.toString();
    // The game counts as running when a room is in state "1", or when one is in "2" while the
    // round is in phase 2; otherwise no sound fits.
    const bool running = game.any_room_in(u"1") || (game.any_room_in(u"2") && game.round_phase == 2);
    if (!running)
        return {};
    // Phase 1 picks by the bets state: confirmed bets, or none and unconfirmed ones; any other
    // bets state fits no sound.
    if (game.round_phase == 1) {
        if (bets_state == BetsState::Confirmed)
            return sound_files::after_bets_confirmed.toString();
        if (bets_state == BetsState::None || bets_state == BetsState::Unconfirmed)
            return sound_files::round_start.toString();
        return {};
    }
    if (game.round_phase == 2) {
        // In phase 2 a win status of 1 picks the win sound and 0 or 2 the stop sound; any other
        // status falls through to no sound.
        if (game.round_win_status == 1)
            return sound_files::win_on_round.toString();
        if (game.round_win_status == 0 || game.round_win_status == 2)
            return sound_files::round_stop.toString();
    }
    return {};
}

void set_beep_on_game_events(ClientCore &core, bool on)
{
    // The early returns on an unchanged value, together with the off branches returning at once,
    // keep this setter and set_background_sound from calling each other endlessly.
    if (core.options.beep_on_game_events == on)
        return;
    core.options.beep_on_game_events = on;
    Q_EMIT core.options.changed();
}

void set_sound_on_game_events(ClientCore &core, bool on)
{
    if (core.options.sound_on_game_events == on)
        return;
    core.options.sound_on_game_events = on;
    Q_EMIT core.options.changed();
    if (!on) {
        stop_sound(core);
        return;
    }
    // Turning game sounds on switches background sound off and plays the sound fitting the moment
    // at once, rather than waiting for the next event.
    set_background_sound(core, false);
    const QString file = fitting_game_sound(core.game, core.bets.bets_state);
    if (!file.isEmpty())
        play_sound(core, file);
}

void set_background_sound(ClientCore &core, bool on)
{
    if (core.options.background_sound == on)
        return;
    core.options.background_sound = on;
    Q_EMIT core.options.changed();
    if (!on) {
        stop_sound(core);
        return;
    }
    set_sound_on_game_events(core, false);
    stop_sound(core);
    play_sound(core, sound_files::background);
}

void set_sound_volume(ClientCore &core, int volume)
{
    // Out-of-range values are clamped before they reach the options and the output: 70000 becomes
    // 65535 and -5 becomes 0.
    volume = std::clamp(volume, 0, kMaxSoundVolume);
    core.options.sound_volume = volume;
    core.sound.set_volume(volume);
    Q_EMIT core.options.changed();
}

void set_mask_mode(ClientCore &core, MaskMode mode)
{
    core.options.mask_mode = mode;
    Q_EMIT core.options.mask_mode_changed(mode);
}

// Boxes the file leaves absent keep their current state, and the volume is always applied. The
// order matters: a file with both game sounds and background sound on ends with game sounds off.
void apply_stored_options(ClientCore &core, const StoredOptions &stored)
{
    if (stored.beep_on_game_events)
        set_beep_on_game_events(core, *stored.beep_on_game_events);
    if (stored.sound_on_game_events)
        set_sound_on_game_events(core, *stored.sound_on_game_events);
    if (stored.background_sound)
        set_background_sound(core, *stored.background_sound);
    set_sound_volume(core, stored.sound_volume);
}

} // namespace dk
