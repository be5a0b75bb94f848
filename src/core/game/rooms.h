#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace dk {

inline constexpr int kRoomCount = 5;

// Client state is indexed r0, r5, r10, r25, r100.
enum RoomIndex : int { R0 = 0, R5 = 1, R10 = 2, R25 = 3, R100 = 4 };

struct RoomInfo {
    QStringView code;        // "r5": travels on the wire, ends control names
    QStringView tab_prefix;  // "5 tk Room - "
    QStringView name;        // "5 Tokens Room"
    int price;               // ticket price in tokens (the Fun Room counts units)
    QStringView money_word;  // "units" or "tokens"
    QStringView log_suffix;  // "_R5": the saved game log's name
    int all_rooms_left;      // left position of the room's copy on the All Rooms tab
};

inline constexpr std::array<RoomInfo, kRoomCount> kRooms = {{
    {u"r0", u"Fun Room - ", u"Fun Room", 1, u"units", u"_R0", 3},
    {u"r5", u"5 tk Room - ", u"5 Tokens Room", 5, u"tokens", u"_R5", 181},
    {u"r10", u"10 tk Room - ", u"10 Tokens Room", 10, u"tokens", u"_R10", 359},
    {u"r25", u"25 tk Room - ", u"25 Tokens Room", 25, u"tokens", u"_R25", 537},
    {u"r100", u"100 tk Room - ", u"100 Tokens Room", 100, u"tokens", u"_R100", 715},
}};

// Game messages carry per-room values in the wire room order r0, r100, r5,
// r10, r25: position p of such a group belongs to room kWireRoomOrder[p].
inline constexpr std::array<RoomIndex, kRoomCount> kWireRoomOrder = {R0, R100, R5, R10, R25};

inline const RoomInfo &room_info(int room) { return kRooms[std::size_t(room)]; }

inline std::optional<int> room_index(QStringView code)
{
    for (int i = 0; i < kRoomCount; ++i) {
        if (kRooms[std::size_t(i)].code == code)
            return i;
    }
    return std::nullopt;
}

} // namespace dk
