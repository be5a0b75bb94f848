#pragma once

#include "core/game/rooms.h"

#include <QObject>
#include <QStringList>

#include <array>

namespace dk {

// The five rooms' game logs. Texts are appended as whole items (a text may
// hold CR LF line breaks). The views receive each batch once, so a broadcast
// of a thousand records repaints each log once.
class RoomLogs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void begin_batch();
    void append(int room, const QString &text);
    void end_batch();

    // The whole log of a room as it would be saved (items joined by CR LF).
    QString text(int room) const;
    const QStringList &items(int room) const { return logs_[std::size_t(room)]; }
    void clear(int room);

Q_SIGNALS:
    // The texts appended to each room since the batch began (empty lists for
    // rooms that got none). Also emitted for a single append outside a batch.
    void appended(const std::array<QStringList, dk::kRoomCount> &texts);
    void cleared(int room);
    // Every log should scroll to its end.
    void scroll_requested();

public:
    void request_scroll() { Q_EMIT scroll_requested(); }

private:
    std::array<QStringList, kRoomCount> logs_;
    std::array<QStringList, kRoomCount> pending_;
    int batch_depth_ = 0;
};

} // namespace dk
