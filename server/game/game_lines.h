#pragma once

#include "server/game/rooms.h"
#include "server/net/wire_line.h"

#include <QList>
#include <QStringList>

namespace dk::srv {

class GameCycle;
struct Entry;
struct ServerOptions;
struct RoomResult;

// The game data a client receives after logging in: 109 values.
WireLine load_game_line(const GameCycle &game, const ServerOptions &options, int users_online,
                        const QString &notification);
// Every seated player, one record each.
QList<WireLine> game_players_lines(const GameCycle &game);

WireLine before_game_line(const GameCycle &game, const ServerOptions &options);
WireLine start_game_line(const GameCycle &game);
WireLine end_game_line(const RoomResult &result, bool fun_room);
WireLine after_game_line(const GameCycle &game);

QStringList join_record(const Entry &entry, RoomId room);
QStringList exit_record(const Entry &entry, RoomId room);

// Prizes: hundredths of a token in paid rooms, whole units in the Fun Room.
QString prize_text(qint64 amount, bool fun_room);

} // namespace dk::srv
