// The player's own join and exit answers, and everybody's joins and exits.

#include "core/game/game_handlers.h"

#include "core/game/game_state.h"
#include "core/game/field_views.h"
#include "core/game/game_texts.h"
#include "core/game/line_fields.h"
#include "core/net/server_numbers.h"
#include "core/game/room_rules.h"
#include "core/game/table_clock.h"
#include "core/session/client_core.h"

namespace dk {

namespace {

// Whole seconds between two moments of the day, taking the shorter way
// round midnight.
int seconds_between(qint64 a, qint64 b)
{
    qint64 d = (a - b) % 86400;
    if (d > 43200)
        d -= 86400;
    else if (d <= -43200)
        d += 86400;
    // The absolute value makes the order of the two moments irrelevant; exactly half a day comes
    // out as 43200 from either side.
    return int(d < 0 ? -d : d);
}

} // namespace

// Field 1 is the answer code. "2" (room full) and "1" (not enough funds) clear the joined room and
// report why. "0" sets up the table. Any other code, or a missing field, changes nothing.
void GameHandlers::on_join_response(const QString &line)
{
    const LineFields f(line);
    const auto code = f.text(1);
    if (!code)
        return;
    GameState &g = g_;
    if (*code == u"2" || *code == u"1") {
        // Returns a value from 0 to 43200. C++ `%` keeps the sign of `a - b`, so `d` starts inside
        // ±86399 and is then folded into (-43200, 43200]. For example, a = 100 and b = 86300 give
        // d = -86200, which becomes 200, so the result is 200 seconds across midnight rather than
        // 86200.
        g.joined_room = kEmptyMarkerText;
        show_join_buttons(false);
        Q_EMIT g.rooms_changed();
        Q_EMIT g.joined_room_changed();
        if (*code == u"2")
            core_.report({QStringLiteral("Room is Full. Please choose another Room.")}, false);
        else
            core_.report({QStringLiteral("Your Cashier is Empty or there are Not Enough Funds to Join The Game on "
                                         "current Room."),
                          QStringLiteral("You may choose another Room.")},
                         false);
        // A refusal ends here, so none of the table setup or deposit handling below runs for it.
        return;
    }
    if (*code != u"0")
        return;
    const auto entry = f.text(2);
    if (!entry)
        return;
    // Field 2 is this player's entry id. Without it the handler stops before touching the table.
    g.my_entry_id = *entry;
    TableModel &t = g.table;
    // A negative index means no known room, and the table then keeps whatever room name it had
    // before.
    const int room = g.joined_room_index();

    // 1.-2. Caption, lines and the room's name.
    t.caption = table_caption_text(g.start_balance, g.end_balance, g.rounds_per_game);
    t.round_info_top.clear();
    t.round_info_bottom.clear();
    if (room >= 0)
        t.room_name = room_info(room).name.toString();
    t.start_game = g.game_start_time;

    // 3. Everyone starts the game with the same balance.
    core_.bets.available_balance = g.start_balance;

    // 4.-5. No win yet, no rank yet.
    t.win_flashing = false;
    t.win_labels_black = false;
    t.winnings = 0;
    t.winning_status = QStringLiteral("Last Win");
    t.my_rank = 0;
    t.my_result.clear();
    t.top_neighbor = LeaderSlot{};
    t.bottom_neighbor = LeaderSlot{};

    // 6. No bets yet.
    core_.bets.bets_state = 0;
    Q_EMIT core_.bets.changed();

    // 7. The number history.
    copy_history_to_table();

    // 8. Waiting for the game, or in it.
    // A join always arms the question before leaving: a table that had
    // auto-closed in an earlier game must not let this game go unasked.
    g.exit_without_confirmation = false;
    // A room in state "0" gets the waiting page and the countdown. Its length is the day-wrapped
    // distance from the server moment to the game start. For example, a start at 72000 and a
    // server moment of 71880 give 120 seconds.
    if (g.joined_room_in(u"0")) {
        t.round_info_top = QStringLiteral("Dasher-Keepers Roulette");
        t.round_info_bottom = game_info_text(g.start_balance, g.end_balance, g.rounds_per_game);
        t.set_board_enabled(false);
        const int s = seconds_between(g.game_start_moment, g.server_moment);
        t.before_game.start(timer_ms(s), s);
        t.page = QStringLiteral("before_game");
        t.notebook_visible = true;
        t.game_info_page = kPageTicketSales;
        set_semaphore(t, Semaphore::Off);
    } else if (g.joined_room_in(u"1")) {
        t.page = QStringLiteral("game");
        t.game_info_page = kPageKeepers;
        // Only round phases 1 and 2 change the board. Any other phase leaves the notebook and
        // board as they were.
        if (g.round_phase == 1) {
            t.notebook_visible = true;
            t.set_board_enabled(true);
            t.set_bets_commands_visible(true);
        } else if (g.round_phase == 2) {
            t.notebook_visible = false;
            t.set_board_enabled(false);
        }
    }
    // These signals go out after every table field above is set, so listeners read a finished
    // table.
    Q_EMIT g.table_changed();
    Q_EMIT g.table_mark_landed();
    Q_EMIT g.game_joined();

    // 9. The table comes up; the account stays closed while playing.
    Q_EMIT g.table_show_requested();
    Q_EMIT g.my_account_available(false);

    // 10. The ticket was paid from the deposits.
    take_deposits(f, 3);
}

// Each record needs at least six fields: name, name avatar, lover, lover avatar, referrer and
// room. A short record ends the handler at once. RoomsBatch still closes the batches, but the
// refreshes after the loop are skipped.
void GameHandlers::on_join_events(const QString &line)
{
    const FieldViews f(line);
    const auto list = f.records();
    if (!list)
        return;
    DashboardCounters &d = g_.dashboard;
    const QString my_name = me();
    {
        RoomsBatch batch(g_);
        FieldViews rec;
        for (QStringView record : *list) {
            rec.split(record, kRecordSeparators);
            if (rec.count() < 6)
                return;
            const QString name = rec[0].toString();
            const QStringView lover = rec[2];
            const QStringView referrer = rec[4];
            // A record with an unknown room still registers both avatars and the lover pair.
            if (const auto room = room_index(rec[5])) {
                RoomRecord &r = g_.room(*room);
                double bonus = 0;
                // A name already in the room adds no player, ticket, log line or bonus, so a
                // repeated broadcast does not count twice.
                if (!r.players->contains(name)) {
                    r.room_players = saturating_add(r.room_players, 1);
                    r.room_tickets = saturating_add(r.room_tickets, 1);
                    r.players->append(name, g_.start_balance);
                    g_.logs.append(*room, join_event_text(name, lover, referrer));
                    bonus = referral_bonus(r, *room);
                }
                // Room R0 never touches the referral and fan counters.
                if (*room != R0) {
                    if (referrer == my_name) {
                        ++d.active_referrals;
                        d.referral_earnings += bonus;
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
    g_.logs.request_scroll();
    // The Last Join is the list's last entry before the leader sort moves it.
    for (int i = 0; i < kRoomCount; ++i) {
        if (g_.room(i).is_selling_tickets())
            refresh_last_join(i);
    }
    refresh_ticket_panels_and_counts();
    refresh_active_leaders();
}

// Only code "0" counts. The join buttons come back, the account reopens, and the deposits start at
// field 2.
void GameHandlers::on_exit_response(const QString &line)
{
    const LineFields f(line);
    const auto code = f.text(1);
    if (!code || *code != u"0")
        return;
    g_.joined_room = kEmptyMarkerText;
    show_join_buttons(true);
    Q_EMIT g_.rooms_changed();
    Q_EMIT g_.joined_room_changed();
    Q_EMIT g_.my_account_available(true);
    take_deposits(f, 2);
}

// Records need four fields: name, lover, referrer and room. A record for an unknown room is
// skipped, while a short record ends the handler.
void GameHandlers::on_exit_events(const QString &line)
{
    const FieldViews f(line);
    const auto list = f.records();
    if (!list)
        return;
    DashboardCounters &d = g_.dashboard;
    const QString my_name = me();
    QList<int> last_join_gone;
    {
        RoomsBatch batch(g_);
        FieldViews rec;
        for (QStringView record : *list) {
            rec.split(record, kRecordSeparators);
            if (rec.count() < 4)
                return;
            const QStringView name = rec[0];
            const QStringView lover = rec[1];
            const QStringView referrer = rec[2];
            const auto room = room_index(rec[3]);
            if (!room)
                continue;
            RoomRecord &r = g_.room(*room);
            double refund = 0;
            if (r.players->contains(name)) {
                r.room_players = saturating_add(r.room_players, -1);
                // A refund, and the loss of a ticket, apply only while the room still sells
                // tickets. Once play has begun, the leaving player's ticket stays in the sales.
                if (r.is_selling_tickets()) {
                    r.room_tickets = saturating_add(r.room_tickets, -1);
                    refund = referral_bonus(r, *room);
                }
                r.players->remove(name);
                g_.logs.append(*room, exit_event_text(name));
            }
            // The room is noted even when the name was not in its list. Each room is listed once,
            // so its panel refreshes once.
            if (name == r.last_join_player && !last_join_gone.contains(*room))
                last_join_gone.append(*room);
            if (*room != R0) {
                if (referrer == my_name) {
                    --d.active_referrals;
                    d.referral_earnings -= refund;
                }
                if (lover == my_name)
                    --d.active_fans;
            }
        }
    }
    // The Last Join panels follow once the removals are settled.
    for (int room : last_join_gone)
        refresh_last_join(room);
    g_.logs.request_scroll();
    refresh_active_leaders();
    refresh_ticket_panels_and_counts();
}

} // namespace dk
