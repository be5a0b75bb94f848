#pragma once

#include "server/game/rooms.h"
#include "server/game/settlement.h"

#include <QList>
#include <QString>

namespace dk::srv {

// A player's seat in the current game of one room.
struct Entry {
    qint64 ticket_id = 0; // also the entry identifier the client sends back
    qint64 account_id = 0;
    QString name;
    QString avatar_digest;
    qint64 lover_id = 0;
    QString lover;
    QString lover_digest;
    qint64 referrer_id = 0;
    QString referrer;
    bool virtual_player = false;

    qint64 balance = 0;
    // When the balance last changed, for ties: the round, and the moment the
    // bets that changed it were received (seconds since the epoch).
    int reached_round = 0;
    double reached_stamp = 0;

    QList<PlacedBet> bets; // accepted this round, one per spot
    double bets_stamp = 0; // receipt of the round's first accepted bets

    // The player logged out or lost the connection while the game ran: the
    // seat plays on to the end without bets, keeping its balance and rank.
    bool dropped = false;
};

struct Room {
    RoomId id = RoomId::R0;
    RoomState state = RoomState::TicketSales;
    bool dasher = false;  // the game ended in Dasher Mode
    int tickets = 0;      // sold in this game and not refunded
    QList<Entry> entries; // in joining order

    const RoomInfo &info() const { return room_info(id); }
    QString mode_code() const { return dasher ? QStringLiteral("1") : QStringLiteral("0"); }
    Entry *entry_by_ticket(qint64 ticket_id);
    Entry *entry_by_account(qint64 account_id);
    bool remove_ticket(qint64 ticket_id);

    // Highest balance first. Equal balances: the one who reached it first
    // (earlier round, then earlier bets), then the earlier ticket.
    QList<const Entry *> ranking() const;
    // Players at or above the end balance, in ranking order.
    QList<const Entry *> dashers(qint64 end_balance) const;
};

} // namespace dk::srv
