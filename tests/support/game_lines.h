/*
 * Builds the text lines the game server sends, as '&'-separated fields, so tests can feed them to
 * a client through FakeServer. The helpers nest: in_wire_order turns a per-room array into fields,
 * record_list and broadcast wrap lists of records, and the record builders make the records.
 * LoadGameLine and BeforeGameLine hold editable defaults and write them out in a fixed field order
 * in line(). Because fields are found by position, adding, removing or reordering an append shifts
 * every field after it.
 */
#pragma once

// Builders of the game server's lines for tests, benchmarks and screenshot
// scenes. Per-room values are given in the client's room order (r0, r5, r10,
// r25, r100) and written in the server's order (r0, r100, r5, r10, r25).

#include "core/game/rooms.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace dk::test {

// Walks kWireRoomOrder and uses each RoomIndex as an index into by_room, so only the output order
// changes. Strings are copied as they are and numbers are written in decimal. With the order given
// above, players {1,2,3,4,5} come out as "1","5","2","3","4".
template <typename T>
QStringList in_wire_order(const std::array<T, kRoomCount> &by_room)
{
    QStringList out;
    for (RoomIndex r : kWireRoomOrder) {
        if constexpr (std::is_same_v<T, QString>)
            out << by_room[std::size_t(r)];
        else
            out << QString::number(by_room[std::size_t(r)]);
    }
    return out;
}

// "{1}a~b{/1}{2}c~d{/2}"
inline QString record_list(const QList<QStringList> &records)
{
    QString out;
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Record tags count from 1. An empty list gives an empty string, and {{"a"},{"b","c"}}
        // gives "{1}a{/1}{2}b~c{/2}".
        const QString k = QString::number(i + 1);
        out += u'{' + k + u'}' + records[i].join(u'~') + QStringLiteral("{/") + k + u'}';
    }
    return out;
}

inline QString broadcast(const QString &command, const QList<QStringList> &records)
{
    // The record count comes between the command and the records. With no records, "`" takes the
    // records' place, so broadcast("x", {}) is "x&0&`".
    return command + u'&' + QString::number(records.size()) + u'&' + (records.isEmpty() ? QStringLiteral("`") : record_list(records));
}

inline QStringList default_limits()
{
    QStringList out;
    // Fourteen pairs, 28 fields in all: "1","100","2","200" … "14","1400".
    for (int i = 0; i < 14; ++i)
        out << QString::number(1 + i) << QString::number(100 * (i + 1));
    return out;
}

struct LoadGameLine {
    // Per-room values are kept in the client's room order and reordered only when line() writes
    // them.
    std::array<QString, kRoomCount> states = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                              QStringLiteral("1"), QStringLiteral("1")};
    std::array<QString, kRoomCount> modes = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                             QStringLiteral("0"), QStringLiteral("0")};
    std::array<int, kRoomCount> players = {0, 0, 0, 0, 0};
    std::array<int, kRoomCount> tickets = {0, 0, 0, 0, 0};
    // Written out once for each room, with the same six values each time, not reordered by room.
    std::array<int, 6> split = {50, 35, 15, 80, 10, 10};
    int start_balance = 2000;
    int end_balance = 5000;
    int rounds = 300;
    int offset = 0;
    int bet_seconds = 20;
    int result_seconds = 10;
    int pause_seconds = 60;
    int users = 12;
    QString last_game_time = QStringLiteral("09:00:00");
    QString start_time = QStringLiteral("10:00:00");
    QString play_time = QStringLiteral("00:05:00");
    QString server_time = QStringLiteral("10:05:00");
    QString notification = QStringLiteral("`");
    QString help = QStringLiteral("`");
    QString game_id = QStringLiteral("G100");
    int round = 0;
    int phase = 0;
    int seconds_left = 0;

    QString line() const
    {
        QStringList f;
        // kRoomCount rooms times the six split values come first, before the limits.
        for (int p = 0; p < kRoomCount; ++p)
            for (int v : split)
                f << QString::number(v);
        f << default_limits();
        f << QString::number(start_balance) << QString::number(end_balance) << QString::number(rounds)
          << QString::number(offset) << QString::number(bet_seconds) << QString::number(result_seconds)
          << QString::number(pause_seconds) << QStringLiteral("True") << QStringLiteral("False") << QStringLiteral("0");
        // All player counts come first, then all ticket counts, each group in wire order.
        f << in_wire_order(players) << in_wire_order(tickets);
        f << QString::number(users) << last_game_time << start_time << play_time << server_time;
        f << in_wire_order(states) << in_wire_order(modes);
        // Everything from here to the end is fixed text, apart from notification, help, game_id,
        // round, phase and seconds_left.
        f << notification << QStringLiteral("30") << help << QStringLiteral("https://status.example")
          << QStringLiteral("https://c25.example") << QStringLiteral("https://c50.example")
          << QStringLiteral("https://c100.example") << QStringLiteral("https://c300.example") << QStringLiteral("50")
          << QStringLiteral("USD|EUR") << QStringLiteral("5") << QStringLiteral("1765541234.5") << game_id
          << QString::number(round) << QString::number(phase) << QString::number(seconds_left);
        return QStringLiteral("qz_load_game_responce&") + f.join(u'&');
    }
};

struct BeforeGameLine {
    // Defaults to "0" in every room, while LoadGameLine defaults to "1".
    std::array<QString, kRoomCount> states = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                              QStringLiteral("0"), QStringLiteral("0")};
    QString game_id = QStringLiteral("G101");
    QString last_game_time = QStringLiteral("10:00:00");
    QString start_time = QStringLiteral("11:00:00");
    int start_balance = 2000;
    int end_balance = 5000;
    int rounds = 3;
    int offset = 0;
    int bet_seconds = 20;
    int result_seconds = 10;
    int pause_seconds = 60;
    QString server_time = QStringLiteral("10:58:00");

    QString line() const
    {
        // The room states come first in this line, while LoadGameLine puts them near the end.
        QStringList f = in_wire_order(states);
        f << game_id << last_game_time << start_time << QString::number(start_balance) << QString::number(end_balance)
          << QString::number(rounds) << QString::number(offset) << QString::number(bet_seconds)
          << QString::number(result_seconds) << QString::number(pause_seconds) << server_time;
        // The limits and a final fixed "0" close the line.
        f << default_limits() << QStringLiteral("0");
        return QStringLiteral("qz_before_game&") + f.join(u'&');
    }
};

inline QString start_game_line(const std::array<QString, kRoomCount> &states)
{
    // Only the room states follow the command, as five '&'-separated fields in wire order.
    return QStringLiteral("qz_start_game&") + in_wire_order(states).join(u'&');
}

// A game-players record: name, avatar digest, lover, lover digest, referrer,
// room, balance.
inline QStringList player_record(const QString &name, const QString &room, qint64 balance,
                                 const QString &lover = QStringLiteral("`"), const QString &referrer = QStringLiteral("ref"))
{
    // The avatar digest and lover digest are always "`". Only name, room, balance and the optional
    // lover and referrer can vary.
    return {name, QStringLiteral("`"), lover, QStringLiteral("`"), referrer, room, QString::number(balance)};
}

// A join-event record: name, avatar digest, lover, lover digest, referrer, room.
inline QStringList join_record(const QString &name, const QString &room, const QString &lover = QStringLiteral("`"),
                               const QString &referrer = QStringLiteral("ref"))
{
    // The same fields as player_record but without the balance, so it has six fields.
    return {name, QStringLiteral("`"), lover, QStringLiteral("`"), referrer, room};
}

// An exit-event record: name, lover, referrer, room.
inline QStringList exit_record(const QString &name, const QString &room, const QString &lover = QStringLiteral("`"),
                               const QString &referrer = QStringLiteral("ref"))
{
    // Has no digest fields, so lover comes second here instead of third.
    return {name, lover, referrer, room};
}

// A round-winners record: name, room, amount, new balance.
inline QStringList win_record(const QString &name, const QString &room, qint64 amount, qint64 balance)
{
    // Amount and balance are written as decimal integers, so a negative amount keeps its minus
    // sign.
    return {name, room, QString::number(amount), QString::number(balance)};
}

} // namespace dk::test
