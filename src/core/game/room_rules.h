#pragma once

#include "core/game/game_state.h"

namespace dk {

class LoverDirectory;

// The computations behind the room views: ticket-sale amounts, leaders,
// neighbours, the Last Join place and the winnings from fans.

// Recomputes the pool, system, referrals and keeper amounts from the tickets
// sold, and notes the counts the ticket panel shows.
void refresh_ticket_amounts(RoomRecord &r, int room);

// The referral bonus of one ticket of a paid room (0 for the Fun Room).
double referral_bonus(const RoomRecord &r, int room);

// The place of the list entry at a row, with its lover; the empty place when
// the row does not exist.
LeaderSlot place_at(const PlayersList &list, qsizetype row, const LoverDirectory &lovers);

// Sorts the room's list into the leader order and fills the three leader
// slots from its top.
void sort_leaders(RoomRecord &r, const LoverDirectory &lovers);

// The player's rank in the room (0 when not listed) and the places just
// above and below it.
int rank_of(const RoomRecord &r, const QString &player);
LeaderSlot top_neighbor(const RoomRecord &r, int rank, const LoverDirectory &lovers);
LeaderSlot bottom_neighbor(const RoomRecord &r, int rank, const LoverDirectory &lovers);

// The Last Join place: the last entry of the room's list.
LeaderSlot last_join_place(const RoomRecord &r, const LoverDirectory &lovers);

// What the player's fans' prizes bring the player: half of every running or
// finished paid room's prize whose winner names the player as lover.
double winnings_from_fans(const GameState &g, const QString &player);

} // namespace dk
