/*
 * Derives a room's money figures and player places from its record. Ticket sales are split by
 * prize_split percentages into pools, and the referral bonus is worked out per ticket. Leader,
 * neighbour and Last Join places are read by row from the players list, so ranks and neighbours
 * follow the list's current order, which sort_leaders puts in leader order.
 */
#include "core/game/room_rules.h"

#include "core/account/lover_directory.h"

namespace dk {

void refresh_ticket_amounts(RoomRecord &r, int room)
{
    // Entries 3 to 5 of prize_split are percentages of sales, and entries 0 to 2 are percentages
    // of the winners pool. For example, 10 tickets at price 5 give sales of 50. A split of 60
    // makes a winners pool of 30, and a keeper share of 50 on that pool gives 15.
    const qint64 sales_units = qint64(r.room_tickets) * room_info(room).price;
    const double sales = double(sales_units);
    r.winners_pool = r.prize_split[3] * sales / 100;
    r.system_amount = r.prize_split[4] * sales / 100;
    r.referrals_amount = r.prize_split[5] * sales / 100;
    for (std::size_t k = 0; k < 3; ++k)
        r.keeper_prize[k] = r.prize_split[k] * r.winners_pool / 100;
    r.shown_players = r.room_players;
    r.shown_tickets = r.room_tickets;
}

double referral_bonus(const RoomRecord &r, int room)
{
    // Room R0 never pays a referral bonus.
    if (room == R0)
        return 0;
    return double(r.prize_split[5]) * room_info(room).price / 100;
}

LeaderSlot place_at(const PlayersList &list, qsizetype row, const LoverDirectory &lovers)
{
    LeaderSlot s;
    if (row < 0 || row >= list.size())
        return s;
    const PlayerEntry &e = list.at(row);
    s.name = e.name;
    s.lover = lovers.look_up(e.name);
    s.balance = e.balance;
    return s;
}

void sort_leaders(RoomRecord &r, const LoverDirectory &lovers)
{
    r.players->sort_for_leaders();
    for (std::size_t k = 0; k < 3; ++k) {
        LeaderSlot &slot = r.leaders[k];
        slot.name = kEmptyMarkerText;
        slot.lover = kEmptyMarkerText;
        // An empty place keeps its last balance; the views show "-" for it.
        if (qsizetype(k) < r.players->size()) {
            const LeaderSlot p = place_at(*r.players, qsizetype(k), lovers);
            slot = p;
        }
    }
}

int rank_of(const RoomRecord &r, const QString &player)
{
    // A player not in the list gets rank 0, since index_of returns -1.
    return int(r.players->index_of(player) + 1);
}

LeaderSlot top_neighbor(const RoomRecord &r, int rank, const LoverDirectory &lovers)
{
    if (rank < 2)
        return {};
    return place_at(*r.players, rank - 2, lovers);
}

LeaderSlot bottom_neighbor(const RoomRecord &r, int rank, const LoverDirectory &lovers)
{
    // The bottom neighbour is judged against room_players, not the list's size. The last ranked
    // player has none.
    if (rank <= 0 || rank >= r.room_players)
        return {};
    return place_at(*r.players, rank, lovers);
}

LeaderSlot last_join_place(const RoomRecord &r, const LoverDirectory &lovers)
{
    // On an empty list the row is -1, so the result is the empty place.
    return place_at(*r.players, r.players->size() - 1, lovers);
}

double winnings_from_fans(const GameState &g, const QString &player)
{
    double sum = 0;
    // Only rooms from R5 on, in states "1" or "2", count toward a player's winnings from fans.
    for (int i = R5; i < kRoomCount; ++i) {
        const RoomRecord &r = g.room(i);
        if (r.room_state != u"1" && r.room_state != u"2")
            continue;
        if (r.room_game_mode == u"0") {
            for (std::size_t k = 0; k < 3; ++k) {
                if (r.leaders[k].lover == player)
                    sum += r.keeper_prize[k];
            }
        } else if (r.room_game_mode == u"1") {
            if (r.leaders[0].lover == player)
                sum += r.winners_pool;
        }
    }
    // The fan's winnings are half of the prizes their keepers hold.
    return sum / 2;
}

} // namespace dk
