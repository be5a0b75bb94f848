/*
 * Computes how a finished room's ticket sales are paid out. It totals the sales, takes the winners
 * pool, gives each referred ticket its referral share and leaves the rest to the system, then
 * splits the pool among the leading places. Each place's prize is divided between the player and
 * the lover. PrizeSplit::valid checks the percentages.
 */
#include "server/game/prizes.h"

namespace dk::srv {

bool PrizeSplit::valid() const
{
    const int values[] = {keeper1, keeper2, keeper3, winners, system, referrals};
    for (int v : values) {
        if (v < 0 || v > 100)
            return false;
    }
    // Example: keepers 50+35+15 = 100 and shares 80+10+10 = 100 pass, while 60+35+15 = 110 fails.
    return keeper1 + keeper2 + keeper3 <= 100 && winners + system + referrals <= 100;
}

RoomPayout split_room(const QList<SoldTicket> &tickets, const QList<Placed> &places, const PrizeSplit &split,
                      bool dasher, bool fun_room)
{
    RoomPayout out;
    for (const SoldTicket &t : tickets)
        out.sales += t.price;
    // Integer division rounds down: sales 1005 at 80 percent make a pool of 804.
    out.pool = out.sales * split.winners / 100;
    if (!fun_room) {
        for (const SoldTicket &t : tickets) {
            if (t.referrer_id == 0)
                continue;
            const qint64 share = t.price * split.referrals / 100;
            if (share <= 0)
                continue;
            out.referral_shares.append({t.referrer_id, t.account_id, t.ticket_id, t.price, share});
            out.referrals += share;
        }
        // The system takes the remainder, including the rounding of every referral share. In the
        // Fun Room, system and referrals stay 0.
        out.system = out.sales - out.pool - out.referrals;
    }

    const int place_count = dasher ? 1 : 3;
    QList<Placed> taken = places.mid(0, place_count);
    if (taken.isEmpty()) {
        if (!fun_room)
            out.system += out.pool;
        return out;
    }
    qint64 given = 0;
    for (int i = 0; i < taken.size(); ++i) {
        PrizeShare p;
        p.place = i + 1;
        p.account_id = taken[i].account_id;
        p.lover_id = taken[i].lover_id;
        // In Dasher mode only one place is taken, and it gets the whole pool.
        p.prize = dasher ? out.pool : out.pool * split.keeper(i + 1) / 100;
        given += p.prize;
        out.prizes.append(p);
    }
    // Example: a pool of 800 with two places gives 400 + 280 = 680, so place 1 ends with 400 + 120
    // = 520.
    out.prizes[0].prize += out.pool - given;
    for (PrizeShare &p : out.prizes) {
        // A prize of 7 with a lover gives the lover 3 and the player 4.
        p.lover_part = p.lover_id != 0 ? p.prize / 2 : 0;
        p.player_part = p.prize - p.lover_part;
    }
    return out;
}

} // namespace dk::srv
