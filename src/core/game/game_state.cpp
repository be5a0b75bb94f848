/*
 * Implements GameState's queries over the room records and its status-bar writer. The joined room
 * is stored as a room code, so every query that needs its record goes through joined_room_index.
 */
#include "core/game/game_state.h"

namespace dk {

GameState::GameState(QObject *parent)
    : QObject(parent)
{
    // Each room gets its own PlayersList parented to this object, so Qt deletes the lists together
    // with the state.
    for (RoomRecord &r : rooms)
        r.players = new PlayersList(this);
}

int GameState::joined_room_index() const
{
    if (!has_joined())
        return -1;
    // A joined code that room_index does not recognise also yields -1, so callers only need to
    // test for a negative index.
    return room_index(joined_room).value_or(-1);
}

const RoomRecord *GameState::joined_record() const
{
    const int i = joined_room_index();
    return i < 0 ? nullptr : &room(i);
}

bool GameState::joined_room_in(QStringView state) const
{
    const RoomRecord *r = joined_record();
    return r && r->room_state == state;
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

void GameState::set_status(int panel, const QString &text)
{
    // An out-of-range panel is dropped silently and no signal is emitted; valid panels are 0..6,
    // one for each status text.
    if (panel < 0 || panel >= int(status_texts.size()))
        return;
    status_texts[std::size_t(panel)] = text;
    Q_EMIT status_changed(panel);
}

} // namespace dk
