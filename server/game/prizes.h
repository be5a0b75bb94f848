#pragma once

#include <QList>

namespace dk::srv {

// Percentages: keepers of the winners pool, then the three shares of sales.
struct PrizeSplit {
    int keeper1 = 50;
    int keeper2 = 35;
    int keeper3 = 15;
    int winners = 80;
    int system = 10;
    int referrals = 10;

    int keeper(int place) const { return place == 1 ? keeper1 : place == 2 ? keeper2 : keeper3; }
    bool valid() const;
};

struct SoldTicket {
    qint64 ticket_id = 0;
    qint64 account_id = 0;
    qint64 referrer_id = 0; // 0: the player came without a referrer
    qint64 price = 0;       // hundredths of a token, or Fun Room units
};

struct Placed {
    qint64 account_id = 0;
    qint64 lover_id = 0;
};

struct ReferralShare {
    qint64 referrer_id = 0;
    qint64 player_id = 0;
    qint64 ticket_id = 0;
    qint64 ticket_price = 0;
    qint64 amount = 0;
};

struct PrizeShare {
    int place = 0;
    qint64 account_id = 0;
    qint64 lover_id = 0;
    qint64 prize = 0;       // the whole prize of the place
    qint64 player_part = 0; // what the player receives
    qint64 lover_part = 0;  // what the lover receives
};

struct RoomPayout {
    qint64 sales = 0;
    qint64 pool = 0;
    qint64 system = 0;
    qint64 referrals = 0;
    QList<ReferralShare> referral_shares;
    QList<PrizeShare> prizes; // by place, only occupied places
};

// Splits a finished room's ticket sales. Every unit of sales ends somewhere:
// the referrers' shares are rounded down per ticket, the places' prizes per
// place, and the lover's half down; the player keeps the odd unit of a
// shared prize, place 1 takes the pool's rounding and the shares of empty
// places, and the system takes what rounding leaves of the rest. With no
// player left in the room the pool goes to the system.
// Fun Room units pay no referral or system share: only the winners' part of
// the units is a prize, the rest of the credits is spent.
RoomPayout split_room(const QList<SoldTicket> &tickets, const QList<Placed> &places, const PrizeSplit &split,
                      bool dasher, bool fun_room);

} // namespace dk::srv
