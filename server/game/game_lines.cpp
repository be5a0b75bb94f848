/*
 * Builds the lines and records that clients receive from the game cycle's state and the server
 * options. Each function adds its values in a fixed order that clients read by position. Per-room
 * values follow wire_room_order, while players and seats use each room's own code. GameCycle
 * broadcasts most of these lines at its steps; load_game_line also carries the server settings and
 * the clock position.
 */
#include "server/game/game_lines.h"

#include "core/net/wire_values.h"
#include "server/game/game_cycle.h"
#include "server/server_options.h"
#include "server/store/bank.h"

#include <QTime>

namespace dk::srv {
namespace {

QString now_time()
{
    // The server's local time of day.
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

void add_split(WireLine &line, const PrizeSplit &s)
{
    // The six shares of a prize split, in a fixed order.
    line.add(s.keeper1).add(s.keeper2).add(s.keeper3).add(s.winners).add(s.system).add(s.referrals);
}

void add_limits(WireLine &line, const BetLimits &limits)
{
    for (int v : limits.values)
        line.add(v);
}

} // namespace

QString prize_text(qint64 amount, bool fun_room)
{
    // The Fun Room shows a plain number, for example 250 as "250"; paid rooms format hundredths
    // through money_text.
    return fun_room ? QString::number(amount) : money_text(amount);
}

WireLine load_game_line(const GameCycle &game, const ServerOptions &o, int users_online, const QString &notification)
{
    WireLine line(u"qz_load_game_responce");
    // The same split is repeated once for each room.
    for (int i = 0; i < kRoomCount; ++i) // 1-30
        add_split(line, o.split);
    add_limits(line, o.limits); // 31-58
    line.add(o.start_balance);  // 59
    line.add(o.end_balance);
    line.add(o.rounds);
    line.add(game.last_game_seconds());
    line.add(ServerOptions::seconds(o.bet_ms));
    line.add(ServerOptions::seconds(o.result_ms));
    line.add(ServerOptions::seconds(o.pause_ms)); // 65
    // 66-68: the betting, joining and registration switches, all on here.
    line.add(u"True").add(u"True").add(u"True");
    for (RoomId id : wire_room_order()) // 69-73
        line.add(qint64(game.room(id).entries.size()));
    for (RoomId id : wire_room_order()) // 74-78
        line.add(game.room(id).tickets);
    line.add(users_online);          // 79
    line.add(game.last_game_time()); // 80
    line.add(game.game_start_time());
    line.add(game.play_time());
    line.add(now_time());               // 83
    for (RoomId id : wire_room_order()) // 84-88
        line.add(state_code(game.room(id).state));
    for (RoomId id : wire_room_order()) // 89-93
        line.add(game.room(id).mode_code());
    line.add(notification); // 94
    line.add(o.forced_logout_seconds);
    line.add(o.help_url);
    line.add(o.status_url);     // 97
    for (int i = 0; i < 4; ++i) // 98-101
        line.add(o.top_up_urls.value(i));
    line.add(o.min_withdrawal); // 102
    line.add(o.currencies);
    line.add(o.stats_refresh_seconds);
    line.add(game.stamp_floor()); // 105
    // The game's position in the schedule: its id, round, bet phase and the seconds left. A client
    // logging in mid-round can resume from them.
    line.add(game.game_id());
    line.add(game.current_round());
    line.add(int(game.phase()));
    line.add(game.seconds_left()); // 109
    return line;
}

QList<WireLine> game_players_lines(const GameCycle &game)
{
    QList<QStringList> records;
    for (const RoomInfo &info : all_rooms()) {
        for (const Entry &e : game.room(info.id).entries) {
            records.append({e.name, e.avatar_digest, e.lover, e.lover_digest, e.referrer, info.code.toString(),
                            QString::number(e.balance)});
        }
    }
    // Current balances are included, so any balance change makes GameCycle's cached copy of these
    // lines stale.
    return record_lines(u"qz_broadcast_game_players", records);
}

WireLine before_game_line(const GameCycle &game, const ServerOptions &o)
{
    WireLine line(u"qz_before_game");
    for (RoomId id : wire_room_order())
        line.add(state_code(game.room(id).state));
    line.add(game.game_id());
    line.add(game.last_game_time());
    line.add(game.game_start_time());
    line.add(o.start_balance);
    line.add(o.end_balance);
    line.add(o.rounds);
    line.add(game.last_game_seconds());
    line.add(ServerOptions::seconds(o.bet_ms));
    line.add(ServerOptions::seconds(o.result_ms));
    line.add(ServerOptions::seconds(o.pause_ms));
    line.add(now_time());
    add_limits(line, o.limits);
    line.add(game.stamp_floor());
    return line;
}

WireLine start_game_line(const GameCycle &game)
{
    WireLine line(u"qz_start_game");
    for (RoomId id : wire_room_order())
        line.add(state_code(game.room(id).state));
    return line;
}

WireLine end_game_line(const RoomResult &r, bool fun_room)
{
    WireLine line(u"qz_end_game");
    line.add(r.room).add(r.mode).add(r.status);
    line.add(r.headline);
    // The room's pool is shown only in Dasher Mode; Keepers Mode sends a zero.
    line.add(prize_text(r.mode == u"1" ? r.payout.pool : 0, fun_room));
    for (int i = 0; i < 3; ++i) {
        if (i < r.places.size()) {
            const auto &p = r.places[i];
            line.add(p.name).add(p.lover).add(p.balance).add(prize_text(p.prize, fun_room));
        } else {
            // Empty places are padded, so the line always has three place slots.
            line.add(QString()).add(QString()).add(0).add(QStringLiteral("0"));
        }
    }
    return line;
}

WireLine after_game_line(const GameCycle &game)
{
    QString list;
    // Only the numbers of rounds played are listed, separated by commas. With the game parameters,
    // anyone can regenerate and check them.
    for (int i = 0; i < game.rounds_played() && i < game.numbers().size(); ++i) {
        if (i > 0)
            list += u',';
        list += QString::number(game.numbers()[i]);
    }
    WireLine line(u"qz_after_game");
    line.add(qint64(game.k1())).add(qint64(game.k2())).add(qint64(game.seed())).add(list);
    return line;
}

QStringList join_record(const Entry &e, RoomId room)
{
    return {e.name, e.avatar_digest, e.lover, e.lover_digest, e.referrer, room_info(room).code.toString()};
}

QStringList exit_record(const Entry &e, RoomId room)
{
    // Unlike the join record, the exit record carries no avatar digests.
    return {e.name, e.lover, e.referrer, room_info(room).code.toString()};
}

} // namespace dk::srv
