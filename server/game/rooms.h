#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace dk::srv {

// The five rooms in the order the server keeps them. Game messages list
// per-room values in a different, fixed order: see wire_room_order().
enum class RoomId : int { R0 = 0, R5, R10, R25, R100 };
inline constexpr int kRoomCount = 5;

struct RoomInfo {
    RoomId id;
    QStringView code;
    int price; // tokens, or one unit for the Fun Room
    bool fun_room;
};

const std::array<RoomInfo, kRoomCount> &all_rooms();
const RoomInfo &room_info(RoomId id);
// r0, r100, r5, r10, r25
const std::array<RoomId, kRoomCount> &wire_room_order();
std::optional<RoomId> room_from_code(QStringView code);

// Room state codes as the client reads them.
enum class RoomState { TicketSales, Running, Over, Canceled };
QString state_code(RoomState state);

} // namespace dk::srv
