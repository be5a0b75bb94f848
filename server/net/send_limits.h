#pragma once

#include <QtGlobal>

namespace dk::srv {

// How much a connection may make the server hold for it.
struct SendLimits {
    // Past this many bytes waiting (beyond what the system took), a client
    // has stayed behind and is cut off like a lost connection.
    qint64 max_backlog = 2 * 1024 * 1024;
    // Answers of its own waiting past this: its further requests wait
    // unread, and avatar downloads are not served.
    qint64 answers_mark = 16 * 1024;
    // Avatar downloads are not served to a connection with more than this
    // waiting: a download is as large as a line may be.
    qint64 downloads_mark = 64 * 1024;
    // The requests handled for one connection in one turn of the event loop
    // before the others get theirs.
    int lines_per_turn = 16;
};

} // namespace dk::srv
