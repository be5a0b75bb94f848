// The game data the server pushes after the login, and the players of the
// games it describes.

#include "core/game/game_handlers.h"

#include "core/session/event_sounds.h"

#include "core/game/game_state.h"
#include "core/game/field_views.h"
#include "core/game/game_texts.h"
#include "core/game/line_fields.h"
#include "core/net/server_numbers.h"
#include "core/game/room_rules.h"
#include "core/game/table_clock.h"
#include "core/session/client_core.h"

#include <QTimer>

namespace dk {


// Reads fields 1 to 109 at fixed positions and stops at the first one that does not parse, keeping
// what was stored before it. A failure in step 1 returns before the dispatcher's gate opens; a
// failure from step 3 on comes after the gate is open and the joined room is cleared.
void GameHandlers::on_load_game(const QString &line)
{
    const LineFields f(line);
    GameState &g = g_;

    // 1. Every field, stored as it is read.
    for (int p = 0; p < kRoomCount; ++p) {
        // Field blocks follow the server's room order, not the room indexes: room p's split k is
        // field 1 + 6p + k, so p = 2, k = 3 reads field 16.
        RoomRecord &r = g.room(kWireRoomOrder[std::size_t(p)]);
        for (int k = 0; k < 6; ++k) {
            if (!f.take(1 + 6 * p + k, r.prize_split[std::size_t(k)]))
                return;
        }
    }
    // The bet limits are read from field 31 on; the next value comes from field 59.
    if (!f.take_limits(31, g.bet_limits))
        return;
    if (!f.take(59, g.start_balance) || !f.take(60, g.end_balance) || !f.take(61, g.rounds_per_game) ||
        !f.take(62, g.last_game_offset_seconds) || !f.take(63, g.bet_seconds) || !f.take(64, g.result_seconds) ||
        !f.take(65, g.pause_seconds))
        return;
    // Three flags, fields 66 to 68, each of which must parse.
    for (int i = 0; i < 3; ++i) {
        const auto v = f.flag(66 + i);
        if (!v)
            return;
        g.load_flags[std::size_t(i)] = *v;
    }
    for (int p = 0; p < kRoomCount; ++p) {
        // One field per room in wire order, starting at 69; the tickets, states and modes below
        // follow the same layout from 74, 84 and 89.
        if (!f.take(69 + p, g.room(kWireRoomOrder[std::size_t(p)]).room_players))
            return;
    }
    for (int p = 0; p < kRoomCount; ++p) {
        if (!f.take(74 + p, g.room(kWireRoomOrder[std::size_t(p)]).room_tickets))
            return;
    }
    if (!f.take(79, g.users_online) || !f.take(80, g.last_game_time) || !f.take(81, g.game_start_time) ||
        !f.take(82, g.play_time_text) || !f.take(83, g.server_time_text))
        return;
    for (int p = 0; p < kRoomCount; ++p) {
        if (!f.take(84 + p, g.room(kWireRoomOrder[std::size_t(p)]).room_state))
            return;
    }
    for (int p = 0; p < kRoomCount; ++p) {
        if (!f.take(89 + p, g.room(kWireRoomOrder[std::size_t(p)]).room_game_mode))
            return;
    }
    if (!f.take(94, g.notification_text) || !f.take(95, g.forced_logout_seconds) || !f.take(96, g.help_url) ||
        !f.take(97, g.server_status_url))
        return;
    for (int i = 0; i < 4; ++i) {
        if (!f.take(98 + i, g.top_up_card_urls[std::size_t(i)]))
            return;
    }
    QString currencies;
    if (!f.take(102, g.minimum_withdrawal) || !f.take(103, currencies))
        return;
    // QString::split keeps empty parts, so an empty text gives a list holding one empty entry.
    g.currency_types = currencies.split(u'|');
    if (!f.take(104, g.srs_refresh_seconds))
        return;
    const auto floor = f.decimal(105);
    if (!floor)
        return;
    g.bets_stamp_floor = *floor;
    if (!f.take(106, g.game_id) || !f.take(107, g.current_round) || !f.take(108, g.round_phase) ||
        !f.take(109, g.round_seconds_left))
        return;

    // 2. The gate opens; nothing of an earlier game is still joined.
    core_.dispatcher.set_game_data_loaded();
    // Clearing the bets state and the joined room here means no earlier game's bets or table
    // survive a reload.
    core_.bets.bets_state = 0;
    g.joined_room = kEmptyMarkerText;
    Q_EMIT g.joined_room_changed();
    Q_EMIT core_.bets.changed();

    // 3. The clocks.
    const auto start_moment = to_time_of_day(g.game_start_time);
    // An unreadable time stops here, after the gate is open but before the server clock is
    // started.
    if (!start_moment)
        return;
    g.game_start_moment = *start_moment;
    const auto play = to_time_of_day(g.play_time_text);
    if (!play)
        return;
    g.play_duration = *play;
    const auto server = to_time_of_day(g.server_time_text);
    if (!server)
        return;
    g.server_moment = *server;
    // From here on server_clock_tick advances server_moment by one second per tick.
    server_time_timer->start();

    // 4. Views of an earlier game start over.
    reset_landed_history();
    Q_EMIT g.statistics_reset();
    Q_EMIT g.limits_changed();
    for (int i = 0; i < kRoomCount; ++i)
        reset_last_join(i);

    // 5.-7. The All Rooms tab, the operator's notice and the help page.
    Q_EMIT g.all_rooms_selected();
    // The empty marker means no notice; the help page is offered only when a URL was sent.
    if (!is_empty_marker(g.notification_text))
        Q_EMIT g.notification_requested(g.notification_text);
    Q_EMIT g.help_available(!is_empty_marker(g.help_url));

    // 8. A closed phase of a running game counts down at the table.
    if (g.any_room_in(u"1") && g.round_phase == 2)
        g.table.round.start(timer_ms(g.round_seconds_left));

    // 9. The round panel.
    Q_EMIT g.round_panel_check();
    // The round panel's texts are emptied after it is asked to check itself.
    g.round_label_text.clear();
    g.round_timer_text.clear();

    // 10.-12. Status bar and headline.
    refresh_player_counts();
    g.set_status(2, QStringLiteral("Users: ") + QString::number(g.users_online));
    g.set_status(3, QStringLiteral("Last Game: ") + g.last_game_time);
    // Ticket sales take precedence over a running game; the third branch applies only when every
    // room is over.
    if (g.any_room_in(u"0")) {
        g.set_status(4, QStringLiteral("Start Game: ") + g.game_start_time);
        g.headline = QStringLiteral("Game Announcement: A new game will start at: ") + g.game_start_time;
        g.dashboard.info_page = QStringLiteral("Info");
        g.dashboard.game_info = QStringLiteral("Ticket Sales");
    } else if (g.any_room_in(u"1")) {
        g.set_status(4, QStringLiteral("Current Game: ") + g.game_start_time);
        g.dashboard.game_info = QStringLiteral("Game Running");
    } else if (g.every_room_over()) {
        // The last game's status gets the offset and the pause added: a last game at 72000 seconds
        // with offset 3600 and pause 300 is shown at 75900.
        const auto last = to_time_of_day(g.last_game_time);
        if (!last) {
            // Only the lobby is told; the dashboard signal, room views, sounds and game_loaded are
            // all skipped.
            Q_EMIT g.lobby_changed();
            return;
        }
        g.set_status(3, QStringLiteral("Last Game: ") +
                            format_time_of_day(qint64(*last) + g.last_game_offset_seconds + g.pause_seconds));
        // The next game starts one pause after the announced start moment.
        const QString next = format_time_of_day(qint64(g.game_start_moment) + g.pause_seconds);
        g.set_status(4, QStringLiteral("Next Game: ") + next);
        g.headline = QStringLiteral("Next Game will start at: ") + next;
        g.dashboard.game_info = QStringLiteral("No Game");
    }
    g.set_status(5, QStringLiteral("Play: ") + format_time_of_day(g.play_duration));
    // The server status shows the text as it came, not a formatted moment.
    g.set_status(6, QStringLiteral("Server: ") + g.server_time_text);
    Q_EMIT g.lobby_changed();
    Q_EMIT g.dashboard_changed();

    // 13. Each room's views.
    g.logs.begin_batch();
    for (int i = 0; i < kRoomCount; ++i) {
        RoomRecord &r = g.room(i);
        // A room neither selling tickets nor running hides both its tab and its twin, which falls
        // back to the no-game page.
        if (!r.is_active()) {
            r.tab_visible = false;
            r.twin_visible = false;
            r.twin_page = kPageNoGame;
            continue;
        }
        r.tab_visible = true;
        r.twin_visible = true;
        r.game_info_text = room_game_info_text(i, g.start_balance, g.end_balance, g.rounds_per_game);
        refresh_ticket_amounts(r, i);
        refresh_leaders(i);
        // A room selling tickets shows the sales page and the announcement; a running one shows
        // the keepers page.
        if (r.is_selling_tickets()) {
            r.page = r.twin_page = kPageTicketSales;
            g.logs.append(i, QStringLiteral("Game Announcement: A new game will start at: ") + g.game_start_time);
        } else {
            r.page = r.twin_page = kPageKeepers;
            g.logs.append(i, QStringLiteral("Current Game started at: ") + g.game_start_time);
        }
    }
    g.logs.end_batch();
    Q_EMIT g.rooms_changed();
    Q_EMIT g.table_changed();

    // 14. The sound that fits the game found.
    if (core_.options.sound_on_game_events) {
        // A game selling tickets plays the before-game sound, a finished one the after-game sound,
        // and a running game plays none.
        if (g.any_room_in(u"0"))
            play_event_sound(core_, u"before_game.wav", false);
        else if (g.every_room_over())
            play_event_sound(core_, u"after_game.wav", false);
    }

    // 15. The cashier and the administrator follow game_loaded.
    Q_EMIT g.game_loaded();
}

void GameHandlers::on_game_players(const QString &line)
{
    // Fields are read as views into the line, so records are not copied. The count is field 1 and
    // the records are field 2.
    const FieldViews f(line);
    const auto list = f.records();
    if (!list)
        return;
    DashboardCounters &d = g_.dashboard;
    const QString my_name = me();
    {
        // The batch is scoped so that it ends before the leaders are refreshed.
        RoomsBatch batch(g_);
        // One FieldViews is reused for every record; each split replaces its views.
        FieldViews rec;
        for (QStringView record : *list) {
            rec.split(record, kRecordSeparators);
            // A short record or a non-numeric balance stops the whole list: earlier records stay
            // appended and counted, but the leaders refresh and game_players_loaded are skipped.
            if (rec.count() < 7)
                return;
            const auto balance = rec.int64(6);
            if (!balance)
                return;
            // Record fields are name, avatar digest, lover, lover's digest, referrer, room code
            // and balance, in that order.
            const QString name = rec[0].toString();
            const QStringView lover = rec[2];
            const QStringView referrer = rec[4];
            // A record whose room code matches no room still gets its avatars checked and its
            // lover recorded.
            if (const auto room = room_index(rec[5])) {
                RoomRecord &r = g_.room(*room);
                r.players->append(name, *balance);
                // Fun Room players count toward neither referrals nor fans.
                if (*room != R0) {
                    if (referrer == my_name) {
                        ++d.active_referrals;
                        d.referral_earnings += referral_bonus(r, *room);
                    }
                    if (lover == my_name)
                        ++d.active_fans;
                }
            }
            const QString lover_name = lover.toString();
            ensure_avatar(name, rec[1]);
            ensure_avatar(lover_name, rec[3]);
            core_.lovers.record(name, lover_name);
        }
    }
    refresh_active_leaders();
    Q_EMIT g_.game_players_loaded();
}

} // namespace dk
