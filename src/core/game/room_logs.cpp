/*
 * Holds every room's log items along with the items appended since the last notice. Appends made
 * between begin_batch and the matching end_batch collect in the pending lists. When the outermost
 * batch ends, one `appended` signal carries them all, while an append outside any batch is sent at
 * once.
 */
#include "core/game/room_logs.h"

namespace dk {

void RoomLogs::begin_batch()
{
    ++batch_depth_;
}

void RoomLogs::append(int room, const QString &text)
{
    if (room < 0 || room >= kRoomCount)
        return;
    logs_[std::size_t(room)].append(text);
    pending_[std::size_t(room)].append(text);
    if (batch_depth_ == 0)
        end_batch();
}

void RoomLogs::end_batch()
{
    // A call with no open batch flushes as well, which is how a single append gets sent.
    if (batch_depth_ > 0 && --batch_depth_ > 0)
        return;
    bool any = false;
    for (const QStringList &p : pending_)
        any = any || !p.isEmpty();
    if (!any)
        return;
    const auto texts = pending_;
    for (QStringList &p : pending_)
        p.clear();
    Q_EMIT appended(texts);
}

QString RoomLogs::text(int room) const
{
    return logs_[std::size_t(room)].join(QStringLiteral("\r\n"));
}

void RoomLogs::clear(int room)
{
    logs_[std::size_t(room)].clear();
    pending_[std::size_t(room)].clear();
    Q_EMIT cleared(room);
}

} // namespace dk
