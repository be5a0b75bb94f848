/*
 * Keeps the fixed table of the five rooms, indexed by RoomId. It maps room ids to and from their
 * text codes, gives the order rooms are listed on the wire, and turns room states into the
 * client's codes.
 */
#include "server/game/rooms.h"

namespace dk::srv {

const std::array<RoomInfo, kRoomCount> &all_rooms()
{
    // Rows must stay in RoomId order, because room_info indexes this array by the enum's value.
    static const std::array<RoomInfo, kRoomCount> rooms = {{
        {RoomId::R0, u"r0", 1, true},
        {RoomId::R5, u"r5", 5, false},
        {RoomId::R10, u"r10", 10, false},
        {RoomId::R25, u"r25", 25, false},
        {RoomId::R100, u"r100", 100, false},
    }};
    return rooms;
}

const RoomInfo &room_info(RoomId id)
{
    // There is no bounds check: id must be one of the five RoomId values.
    return all_rooms()[std::size_t(id)];
}

const std::array<RoomId, kRoomCount> &wire_room_order()
{
    static const std::array<RoomId, kRoomCount> order = {RoomId::R0, RoomId::R100, RoomId::R5, RoomId::R10,
                                                         RoomId::R25};
    return order;
}

std::optional<RoomId> room_from_code(QStringView code)
{
    for (const RoomInfo &s : all_rooms()) {
        // The comparison is exact and case-sensitive; an unknown code gives nullopt.
        if (s.code == code)
            return s.id;
    }
    return std::nullopt;
}

QString state_code(RoomState state)
{
    switch (state) {
    case RoomState::TicketSales:
        return QStringLiteral("0");
    case RoomState::Running:
        return QStringLiteral("1");
    case RoomState::Over:
        return QStringLiteral("2");
    case RoomState::Canceled:
        return QStringLiteral("3");
    }
    // Reached only for a value outside the enum, which reads as ticket sales.
    return QStringLiteral("0");
}

} // namespace dk::srv
