#pragma once

#include "server/game/prizes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace dk::srv {

class Database;

struct GameHeader {
    QString game_id;
    QDateTime announced_at;
    QDateTime starts_at;
    std::uint32_t k1 = 0, k2 = 0, seed = 0;
    int start_balance = 0, end_balance = 0, rounds = 0;
};

// The history: games, their rooms' results, and the rows that the cashier,
// games and admin searches read.
class Records {
public:
    explicit Records(Database &db)
        : db_(db)
    {}

    QString next_game_id(const QDate &day);
    bool game_announced(const GameHeader &game);
    bool game_started(const QString &game_id, const QDateTime &at);
    bool game_finished(const QString &game_id, const QDateTime &at, int rounds_played, const QString &numbers);
    // Games an earlier run left unfinished (it was killed) end now, as games
    // that did not play; their rooms without a result read as canceled.
    int end_interrupted_games(const QDateTime &at);

    // Tickets of a room still held, the base of its settlement.
    QList<SoldTicket> held_tickets(const QString &game_id, const QString &room);
    qint64 ticket_owner(qint64 ticket_id);

    // Searches of one player's records between two days (inclusive): each a
    // list of records in the order their responses carry the values.
    QList<QStringList> deposits(qint64 account_id, const QDate &from, const QDate &to);
    QList<QStringList> tickets(qint64 account_id, const QDate &from, const QDate &to);
    QList<QStringList> referrals(qint64 account_id, const QDate &from, const QDate &to);
    QList<QStringList> referral_earnings(qint64 account_id, const QDate &from, const QDate &to);
    QList<QStringList> fans(qint64 account_id, const QDate &from, const QDate &to);
    QList<QStringList> winnings(qint64 account_id, const QDate &from, const QDate &to);
    QList<QStringList> withdraws(qint64 account_id, const QDate &from, const QDate &to);
    // Every game of a day with its paid rooms' results: 92 values each.
    QList<QStringList> games_of(const QDate &day);

private:
    Database &db_;
};

} // namespace dk::srv
