// A round's phases: bets open, bets closed with the landed number, and the
// winners.

#include "core/game/game_handlers.h"

#include "core/session/event_sounds.h"

#include "core/game/game_state.h"
#include "core/game/field_views.h"
#include "core/game/game_texts.h"
#include "core/game/line_fields.h"
#include "core/net/server_numbers.h"
#include "core/game/room_rules.h"
#include "core/session/client_core.h"

namespace dk {

void GameHandlers::on_round_start(const QString &line)
{
    const LineFields f(line);
    GameState &g = g_;
    TableModel &t = g.table;

    // 1. No history searches while a round is played.
    set_round_searches(false);

    // 2. Bets open; the last round's flashes end.
    g.round_phase = 1;
    g.round_win_status = 0;
    t.landed_flashing = false;
    t.win_flashing = false;
    t.win_labels_black = false;
    Q_EMIT g.table_changed();
    if (!is_empty_marker(g.last_landed_number))
        Q_EMIT g.table_mark_landed();

    // 3. The round's number and its line in the running rooms' logs.
    const auto round = f.int32(1);
    if (!round)
        return;
    g.current_round = *round;
    log_to_running_rooms(round_opened_text(*round, g.rounds_per_game, g.bet_seconds));

    // 4. The table: over for a game that has ended, else open for bets.
    if (g.joined_room_in(u"2")) {
        t.round_info_top = g.joined_record()->room_game_mode == u"1" ? QStringLiteral("Game Over | Dasher Mode")
                                                                     : QStringLiteral("Game Over | Keepers Mode");
        t.round_info_bottom = QStringLiteral("You can quit the roulette table now");
        start_auto_close(30, 30000);
    } else {
        t.notebook_visible = true;
        if (!g.joined_room_in(u"3"))
            t.set_board_enabled(true);
        t.set_bets_commands_visible(true);
        t.round.start(timer_ms(g.bet_seconds));
    }
    Q_EMIT g.table_changed();

    // 5. Round panel, beep and sound; the bets and the virtual players follow
    // round_started.
    Q_EMIT g.round_panel_check();
    play_event_sound(core_, u"round_start.wav", true);
    Q_EMIT g.round_started();
}

void GameHandlers::on_round_stop(const QString &line)
{
    const LineFields f(line);
    GameState &g = g_;
    TableModel &t = g.table;

    // 1. Searches are possible again; bets are closed.
    set_round_searches(true);
    const auto landed = f.text(2);
    if (!landed)
        return;
    g.last_landed_number = *landed;
    g.round_phase = 2;

    // 2. The number history, and its copy at the table of a running game.
    push_landed_number(*landed);
    if (g.joined_room_in(u"1"))
        copy_history_to_table();

    // 3. The result phase at the table (its timer also words the lobby).
    if (g.joined_room_in(u"1") || (!g.has_joined() && g.any_room_in(u"1"))) {
        t.set_board_enabled(false);
        t.set_bets_commands_visible(false);
        t.round.start(timer_ms(g.result_seconds));
        t.landed_flashing = true;
        Q_EMIT g.table_mark_landed();
    }
    Q_EMIT g.table_changed();

    // 4. The number statistics count it.
    Q_EMIT g.landed_number_pushed(*landed);

    // 5. Beep; the stop sound only without confirmed bets (their sound plays on).
    if (core_.options.beep_on_game_events)
        core_.sound.beep();
    if (core_.bets.bets_state == 0 || core_.bets.bets_state == 2)
        play_event_sound(core_, u"round_stop.wav", false);
    Q_EMIT g.round_stopped();
}

void GameHandlers::on_before_round_winners(const QString &line)
{
    const LineFields f(line);
    const auto round = f.int32(1);
    if (!round)
        return;
    {
        RoomsBatch batch(g_);
        log_to_running_rooms(round_closed_text(*round, g_.rounds_per_game, g_.result_seconds, g_.last_landed_number));
    }
    g_.logs.request_scroll();
    refresh_active_leaders();
}

void GameHandlers::on_round_winners(const QString &line)
{
    const FieldViews f(line);
    const auto list = f.records();
    if (!list)
        return;
    const QString my_name = me();
    TableModel &t = g_.table;
    {
        RoomsBatch batch(g_);
        FieldViews rec;
        for (QStringView record : *list) {
            rec.split(record, kRecordSeparators);
            if (rec.count() < 4)
                return;
            const auto amount = rec.int64(2);
            const auto balance = rec.int64(3);
            if (!amount || !balance)
                return;
            const QStringView name = rec[0];

            // 1. The player's own win, at the table.
            if (name == my_name) {
                core_.bets.available_balance = *balance;
                Q_EMIT core_.bets.changed();
                t.win_flashing = true;
                t.winning_status = QStringLiteral("You Win");
                t.winnings = *amount;
                g_.round_win_status = 1;
                Q_EMIT g_.table_changed();
                play_event_sound(core_, u"win_on_round", true);
            }

            // 2.-3. The room's log and players list.
            if (const auto room = room_index(rec[1])) {
                g_.logs.append(*room, win_line(name, *amount));
                g_.room(*room).players->set_balance(name, *balance);
            }
        }
    }
    g_.logs.request_scroll();
    refresh_active_leaders();
}

void GameHandlers::on_after_round_winners(const QString &line)
{
    const LineFields f(line);
    GameState &g = g_;

    // 1.-2. Confirmed bets without a win lost; the table shows the last win.
    if (g.round_win_status == 0 && core_.bets.bets_state == 1)
        g.round_win_status = 2;
    if (g.joined_room_in(u"1") && (g.round_win_status == 0 || g.round_win_status == 2)) {
        g.table.winning_status = QStringLiteral("Last Win");
        Q_EMIT g.table_changed();
    }

    // 3. The end of the winners in the running rooms' logs.
    const auto round = f.int32(1);
    if (!round)
        return;
    {
        RoomsBatch batch(g_);
        log_to_running_rooms(round_winners_end_text(*round, g.rounds_per_game));
    }
    g.logs.request_scroll();
    refresh_active_leaders();
    Q_EMIT g.round_winners_done();
}

} // namespace dk
