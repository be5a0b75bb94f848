#pragma once

#include "core/net/wire_text.h"

#include <QString>

namespace dk {

// A player shown in a place of a room view (a leader, the Last Join, a
// neighbour at the table), with the lover the directory knows for them. The
// empty marker as name is the empty place.
struct LeaderSlot {
    QString name = kEmptyMarkerText;
    QString lover = kEmptyMarkerText;
    qint64 balance = 0;

    bool has_player() const { return !name.isEmpty() && !is_empty_marker(name); }
    bool has_lover() const { return !lover.isEmpty() && !is_empty_marker(lover); }
};

} // namespace dk
