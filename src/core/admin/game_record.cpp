/*
 * Turns the flat list of 92 values of one history record into a GameRecord, and picks the caption
 * and the notebook page the games window shows for it.
 */
#include "core/admin/game_record.h"

#include "core/game/game_state.h"

namespace dk {

namespace {

// The rooms' value groups follow the game messages' order r100, r5, r10, r25.
constexpr std::array<int, 4> kRecordGroupOfHistoryRoom = {1, 2, 3, 0};
// Each room spans 21 values: status, mode, three keepers of six values each, then the Dasher's
// winnings.
constexpr int kRoomValues = 21;

RoomResult read_room(const QStringList &v, int first)
{
    RoomResult r;
    r.status = v[first];
    r.mode = v[first + 1];
    for (int k = 0; k < 3; ++k) {
        // Keeper k starts at first + 2 + 6k: keeper 2 of the R100 group (first 5) starts at 19.
        const int at = first + 2 + 6 * k;
        r.keepers[std::size_t(k)] = {v[at], v[at + 1], v[at + 2], v[at + 3], v[at + 4], v[at + 5]};
    }
    r.dasher_winnings = v[first + 20];
    return r;
}

} // namespace

std::optional<GameRecord> parse_game_record(const QStringList &values)
{
    if (values.size() < GameRecord::kValueCount)
        return std::nullopt;
    GameRecord g;
    g.game_id = values[0];
    g.game_start = values[1];
    g.k1 = values[2];
    g.k2 = values[3];
    g.xrandseed = values[4];
    for (std::size_t i = 0; i < g.rooms.size(); ++i)
        g.rooms[i] = read_room(values, 5 + kRoomValues * kRecordGroupOfHistoryRoom[i]);
    // After the four groups (5 + 4 x 21 = 89) come the balances and the rounds, the last at 91.
    g.start_balance = values[89];
    g.end_balance = values[90];
    g.rounds = values[91];
    return g;
}

QString game_caption(const GameRecord &g)
{
    return QStringLiteral("Game Id: ") + g.game_id + QStringLiteral(" / Keepers Mode: ") + g.start_balance +
           QStringLiteral(" / Dasher Mode: ") + g.end_balance + QStringLiteral(" / Rounds: ") + g.rounds +
           QStringLiteral(" / K1: ") + g.k1 + QStringLiteral(" / K2: ") + g.k2 + QStringLiteral(" / Rand Seed: ") +
           g.xrandseed;
}

QString result_page(const RoomResult &room)
{
    // A canceled room shows no game whatever its mode.
    if (room.status == u"3")
        return kPageNoGame;
    if (room.status == u"2" && room.mode == u"0")
        return kPageKeepers;
    if (room.status == u"2" && room.mode == u"1")
        return kPageDasher;
    return {};
}

} // namespace dk
