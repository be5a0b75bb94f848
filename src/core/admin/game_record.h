#pragma once

#include "core/game/rooms.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace dk {

// One keeper place of a finished room, as the games history lists it (the
// empty marker for a place without player or lover).
struct KeeperResult {
    QString winnings;
    QString player;
    QString player_digest;
    QString lover;
    QString lover_digest;
    QString balance;
};

// How one paid room ended: its state code ("2" played, "3" no game), its
// mode ("0" Keepers, "1" Dasher), the three keepers and the Dasher's prize.
struct RoomResult {
    QString status;
    QString mode;
    std::array<KeeperResult, 3> keepers;
    QString dasher_winnings;
};

// The paid rooms of the history, in the order their panels stand.
inline constexpr std::array<RoomIndex, 4> kHistoryRooms = {R5, R10, R25, R100};

// One game of the games history: its identifier, start, generator
// parameters, balances and rounds, and the four paid rooms' results.
struct GameRecord {
    static constexpr int kValueCount = 92;

    QString auto_id; // the row number the client gives
    QString game_id;
    QString game_start;
    QString k1;
    QString k2;
    QString xrandseed;
    std::array<RoomResult, 4> rooms; // kHistoryRooms order
    QString start_balance;
    QString end_balance;
    QString rounds;
};

// A record of the 92 values the server sends (rooms in the order r100, r5,
// r10, r25); nullopt when it holds fewer.
std::optional<GameRecord> parse_game_record(const QStringList &values);

// "Game Id: ... / Keepers Mode: ... / ... / Rand Seed: ...".
QString game_caption(const GameRecord &game);

// The notebook page a room's result selects: "no_game" for a canceled room,
// "keepers" or "dasher" for a played one; "" (the page stays) otherwise.
QString result_page(const RoomResult &room);

} // namespace dk
