/*
 * Looks up entries by ticket or account, removes a ticket and ranks the entries. Lookups and
 * rankings return pointers into entries, so a later removal or append can move what they point at.
 */
#include "server/game/room.h"

#include <algorithm>

namespace dk::srv {

Entry *Room::entry_by_ticket(qint64 ticket_id)
{
    for (Entry &e : entries) {
        if (e.ticket_id == ticket_id)
            return &e;
    }
    return nullptr;
}

// Returns the first entry of the account, or null when the account holds no seat.
Entry *Room::entry_by_account(qint64 account_id)
{
    for (Entry &e : entries) {
        if (e.account_id == account_id)
            return &e;
    }
    return nullptr;
}

bool Room::remove_ticket(qint64 ticket_id)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].ticket_id == ticket_id) {
            entries.removeAt(i);
            return true;
        }
    }
    return false;
}

QList<const Entry *> Room::ranking() const
{
    QList<const Entry *> out;
    out.reserve(entries.size());
    for (const Entry &e : entries)
        out.append(&e);
    std::stable_sort(out.begin(), out.end(), [](const Entry *a, const Entry *b) {
        if (a->balance != b->balance)
            return a->balance > b->balance;
        // A smaller round means the balance was reached earlier, so that entry ranks higher.
        if (a->reached_round != b->reached_round)
            return a->reached_round < b->reached_round;
        if (a->reached_stamp != b->reached_stamp)
            return a->reached_stamp < b->reached_stamp;
        // Ticket ids settle any tie left over; the stable sort keeps joining order only for equal
        // ticket ids.
        return a->ticket_id < b->ticket_id;
    });
    return out;
}

QList<const Entry *> Room::dashers(qint64 end_balance) const
{
    QList<const Entry *> out;
    // Filtering the ranking keeps its order, so the first dasher holds the top balance.
    for (const Entry *e : ranking()) {
        if (e->balance >= end_balance)
            out.append(e);
    }
    return out;
}

} // namespace dk::srv
