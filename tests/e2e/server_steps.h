#pragma once

// Stepping the reference server's schedule in an end-to-end test.

#include "server/game/game_cycle.h"
#include "server/game_server.h"

#include <QTest>

namespace dk::test {

// Runs the server's steps, each once the client has had time to hear the
// last, until the named one has run. False when it never comes.
inline bool advance_to(srv::GameServer &server, const QString &step)
{
    for (int i = 0; i < 20; ++i) {
        const QString name = server.game().pending_step();
        if (!server.advance())
            return false;
        QTest::qWait(60);
        if (name == step)
            return true;
    }
    return false;
}

} // namespace dk::test
