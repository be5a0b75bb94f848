// A game's phases: announced, started (or canceled), ended, and over; and
// the server's order to leave every game.

#include "core/game/game_handlers.h"

#include "core/session/event_sounds.h"

#include "core/game/game_state.h"
#include "core/game/game_texts.h"
#include "core/game/line_fields.h"
#include "core/net/server_numbers.h"
#include "core/game/room_rules.h"
#include "core/game/table_clock.h"
#include "core/net/code_page.h"
#include "core/session/client_core.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <climits>

namespace dk {


void GameHandlers::on_before_game(const QString &line)
{
    const LineFields f(line);
    GameState &g = g_;

    // 1. The new game's data.
    for (int p = 0; p < kRoomCount; ++p) {
        if (!f.take(1 + p, g.room(kWireRoomOrder[std::size_t(p)]).room_state))
            return;
    }
    if (!f.take(6, g.game_id) || !f.take(7, g.last_game_time) || !f.take(8, g.game_start_time))
        return;
    const auto start_moment = to_time_of_day(g.game_start_time);
    if (!start_moment)
        return;
    g.game_start_moment = *start_moment;
    if (!f.take(9, g.start_balance) || !f.take(10, g.end_balance) || !f.take(11, g.rounds_per_game) ||
        !f.take(12, g.last_game_offset_seconds) || !f.take(13, g.bet_seconds) || !f.take(14, g.result_seconds) ||
        !f.take(15, g.pause_seconds) || !f.take(16, g.server_time_text))
        return;
    const auto server = to_time_of_day(g.server_time_text);
    if (!server)
        return;
    g.server_moment = *server;
    if (!f.take_limits(17, g.bet_limits))
        return;
    const auto floor = f.decimal(45);
    if (!floor)
        return;
    g.bets_stamp_floor = *floor;

    // 2. Headline and dashboard.
    g.headline = QStringLiteral("Game Announcement: A new game will start at: ") + g.game_start_time;
    DashboardCounters &d = g.dashboard;
    d.info_page = QStringLiteral("Info");
    d.game_info = QStringLiteral("Ticket Sales");
    d.round_info = QStringLiteral("-");
    d.round_timer = QStringLiteral("-");
    d.active_referrals = 0;
    d.referral_earnings = 0;
    d.active_fans = 0;
    refresh_fan_winnings(QStringLiteral("tokens"));

    // 3. No round, no win, no room joined, every room in Keepers Mode.
    g.round_phase = 0;
    g.round_win_status = 0;
    const bool was_joined = g.has_joined();
    g.joined_room = kEmptyMarkerText;
    for (RoomRecord &r : g.rooms)
        r.room_game_mode = QStringLiteral("0");
    Q_EMIT g.joined_room_changed();
    // The last game is left as by an exit, even when its table stays open.
    if (was_joined)
        Q_EMIT g.my_account_available(true);

    // 4. Views of the last game start over.
    reset_landed_history();
    core_.lovers.reset();
    Q_EMIT g.statistics_reset();
    Q_EMIT g.limits_changed();
    for (int i = 0; i < kRoomCount; ++i)
        reset_last_join(i);
    g.round_label_text.clear();
    g.round_timer_text.clear();

    // 5. Status bar.
    g.set_status(3, QStringLiteral("Last Game: ") + g.last_game_time);
    g.set_status(4, QStringLiteral("Start Game: ") + g.game_start_time);
    g.set_status(5, QStringLiteral("Play: 00:00:00"));

    // 6.-7. The announcement in every room selling tickets.
    const QString announcement = announcement_text(g.game_id, g.game_start_time);
    g.logs.begin_batch();
    for (int i = 0; i < kRoomCount; ++i) {
        RoomRecord &r = g.room(i);
        if (r.room_state == u"3") {
            r.tab_visible = false;
            r.twin_visible = false;
        } else if (r.is_selling_tickets()) {
            r.room_players = 0;
            r.room_tickets = 0;
            refresh_ticket_amounts(r, i);
            r.tab_visible = true;
            r.page = r.twin_page = kPageTicketSales;
            r.twin_visible = true;
            r.players->clear();
            g.logs.clear(i);
            g.logs.append(i, announcement);
            r.game_info_text = game_info_text(g.start_balance, g.end_balance, g.rounds_per_game);
            r.players_panel_visible = true;
            r.join_visible = true;
        }
    }
    g.logs.end_batch();
    Q_EMIT g.rooms_changed();
    Q_EMIT g.lobby_changed();
    Q_EMIT g.dashboard_changed();

    // 8. Beep and sound.
    play_event_sound(core_, u"before_game.wav", true);

    // 9. The administrator's virtual players follow before_game.
    Q_EMIT g.before_game();
}

void GameHandlers::on_start_game(const QString &line)
{
    const LineFields f(line);
    GameState &g = g_;

    // 1. The five states.
    for (int p = 0; p < kRoomCount; ++p) {
        if (!f.take(1 + p, g.room(kWireRoomOrder[std::size_t(p)]).room_state))
            return;
    }
    core_.bets.bets_state = 0;
    Q_EMIT core_.bets.changed();
    Q_EMIT g.round_panel_check();

    // 2. Headline and dashboard.
    if (!g.any_room_in(u"1")) {
        g.headline = QStringLiteral("The game has not started. Please wait for the next one.");
        g.dashboard.game_info = QStringLiteral("No Game");
    } else {
        g.headline = QStringLiteral("The Game Started at least in one of the Rooms.");
        g.set_status(4, QStringLiteral("Current Game: ") + g.game_start_time);
        g.dashboard.game_info = QStringLiteral("Game Running");
    }

    // 3.-4. Each room, in the order the server lists them.
    const QString begun = game_begun_text(g.game_id, g.game_start_time);
    const QString canceled = game_canceled_text(g.game_id, g.game_start_time);
    g.logs.begin_batch();
    for (RoomIndex i : kWireRoomOrder) {
        RoomRecord &r = g.room(i);
        if (r.room_state == u"3") {
            g.logs.append(i, canceled);
            r.players_panel_visible = false;
            r.page = r.twin_page = kPageNoGame;
        } else if (r.is_running()) {
            g.logs.append(i, begun);
            refresh_leaders(i);
            r.page = r.twin_page = kPageKeepers;
        }
    }
    g.logs.end_batch();

    // 5. The table of a joined room.
    TableModel &t = g.table;
    if (g.joined_room_in(u"3")) {
        t.round_info_top = QStringLiteral("No Game");
        t.round_info_bottom = QStringLiteral("You cam quit the roulette table now.");
        start_auto_close(30, 30000);
        t.game_info_page = kPageNoGame;
    } else if (g.joined_room_in(u"1")) {
        t.page = QStringLiteral("game");
        t.game_info_page = kPageKeepers;
    }
    Q_EMIT g.rooms_changed();
    Q_EMIT g.lobby_changed();
    Q_EMIT g.dashboard_changed();
    Q_EMIT g.table_changed();

    // 6. The administrator's virtual players follow game_started.
    Q_EMIT g.game_started();
}

void GameHandlers::on_end_game(const QString &line)
{
    const LineFields f(line);
    if (f.count() < 18)
        return;
    GameState &g = g_;
    const std::optional<int> room = room_index(f[1]);
    EndGameSummary s;
    s.room = room.value_or(-1);
    s.game_over_text = f[4];
    s.dasher_prize = f[5];
    for (int k = 0; k < 3; ++k)
        s.places[std::size_t(k)] = {f[6 + 4 * k], f[7 + 4 * k], f[8 + 4 * k], f[9 + 4 * k]};

    // 1.-4. The room's new state and mode, and its summary.
    if (room) {
        RoomRecord &r = g.room(*room);
        r.room_state = f[3];
        r.room_game_mode = f[2];
        r.join_visible = false;
        if (r.room_game_mode == u"0") {
            g.logs.append(*room, keepers_summary(s));
        } else if (r.room_game_mode == u"1") {
            r.page = r.twin_page = kPageDasher;
            if (*room == g.joined_room_index())
                g.table.game_info_page = kPageDasher;
            g.logs.append(*room, dasher_summary(s));
        }
        // The player's own end of the game, at the table and in the log.
        if (*room == g.joined_room_index() && (r.room_game_mode == u"0" || r.room_game_mode == u"1")) {
            g.table.my_result = my_result_text(s, r.room_game_mode == u"1", me(), g.table.my_rank, r.room_players);
            if (!g.table.my_result.isEmpty())
                g.logs.append(*room, g.table.my_result);
        }
    }

    // 5. The dashboard.
    g.dashboard.game_info = QStringLiteral("Game Over");
    refresh_fan_winnings(money_word(s.room));
    Q_EMIT g.rooms_changed();
    Q_EMIT g.table_changed();
    Q_EMIT g.game_ended(s.room);
}

void GameHandlers::save_room_log(int room)
{
    const QString folder = core_.session.logs_folder;
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The game id comes from the server: only a safe file name of it is used,
    // so the file always lands in the logs folder.
    const QString path = QDir(folder).filePath(game_log_file_name(g_.game_id, room));
    // A full room's log is megabytes, and the file is synced to the disk:
    // the log's lines (shared, not copied) are written on another thread.
    const QStringList items = g_.logs.items(room);
    log_writer_.start([path, items] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(to_wire(items.join(QStringLiteral("\r\n"))));
        file.commit();
    });
}

void GameHandlers::on_after_game(const QString &line)
{
    const LineFields f(line);
    GameState &g = g_;
    const auto k1 = f.text(1);
    const auto k2 = f.text(2);
    const auto seed = f.text(3);
    if (!k1 || !k2 || !seed)
        return;

    // 1. The RNG tester reproduces the game's numbers.
    Q_EMIT g.rng_requested(*k1, *k2, *seed, g.game_id);

    // 2. Until the next game.
    g.round_phase = 0;
    const QString next = format_time_of_day(g.server_moment + g.pause_seconds);
    g.headline = QStringLiteral("Next Game will start at: ") + next;
    g.set_status(3, QStringLiteral("Last Game: ") + g.game_start_time);
    g.set_status(4, QStringLiteral("Next Game: ") + next);
    g.set_status(5, QStringLiteral("Play: 00:00:00"));
    g.round_label_text.clear();
    g.round_timer_text.clear();
    Q_EMIT g.lobby_changed();

    // 3.-4. The generator's numbers close every finished room's log, which is
    // then saved.
    const auto numbers = f.text(4);
    if (!numbers)
        return;
    const QString rng = rng_text(*k1, *k2, *seed, *numbers);
    for (int i = 0; i < kRoomCount; ++i) {
        if (g.room(i).room_state != u"2")
            continue;
        g.logs.append(i, rng);
        save_room_log(i);
    }

    // 5. What the game earned the player.
    core_.send(request_line(u"qz_get_player_earnings&", {core_.session.my_player_id}));

    // 6. The table comes to rest.
    TableModel &t = g.table;
    if (const RoomRecord *joined = g.joined_record(); joined && joined->room_state == u"2")
        t.round_info_top = joined->room_game_mode == u"1" ? QStringLiteral("Game Over | Dasher Mode")
                                                          : QStringLiteral("Game Over | Keepers Mode");
    t.round_info_bottom = QStringLiteral("You can quit the roulette table now");
    t.round.stop();
    t.set_board_enabled(false);
    t.landed_flashing = false;
    t.win_flashing = false;
    t.win_labels_black = false;
    set_semaphore(t, Semaphore::Off);
    g.dashboard.round_info = QStringLiteral("-");
    g.dashboard.round_timer = QStringLiteral("-");
    Q_EMIT g.table_changed();
    Q_EMIT g.table_mark_landed();
    Q_EMIT g.dashboard_changed();

    // 7. Round panel, beep and sound; the bets and the virtual players follow
    // after_game.
    Q_EMIT g.round_panel_check();
    play_event_sound(core_, u"after_game.wav", true);
    Q_EMIT g.after_game();
}

void GameHandlers::on_forced_exit(const QString &)
{
    const int pause = g_.pause_seconds;
    // A pause shorter than the 20 seconds kept back closes the table at once.
    const int seconds = pause > 20 ? pause - 20 : 0;
    const int countdown_ms = std::max(0, timer_ms(pause) - 20000);
    start_auto_close(seconds, countdown_ms);
    Q_EMIT g_.table_changed();
    Q_EMIT g_.forced_exit();
}

} // namespace dk
