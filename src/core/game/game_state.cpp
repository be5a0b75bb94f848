#include "core/game/game_state.h"

namespace dk {

GameState::GameState(QObject *parent)
    : QObject(parent)
{
    for (RoomRecord &r : rooms)
        r.players = new PlayersList(this);
}

int GameState::joined_room_index() const
{
    if (!has_joined())
        return -1;
    return room_index(joined_room).value_or(-1);
}

bool GameState::any_room_in(QStringView state) const
{
    for (const RoomRecord &r : rooms) {
        if (r.room_state == state)
            return true;
    }
    return false;
}

bool GameState::every_room_over() const
{
    for (const RoomRecord &r : rooms) {
        if (r.room_state != u"2" && r.room_state != u"3")
            return false;
    }
    return true;
}

} // namespace dk
