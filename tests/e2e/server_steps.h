#pragma once

// Stepping the reference server's schedule in an end-to-end test.

#include "server/game/game_cycle.h"
#include "server/game_server.h"

#include <QTest>

namespace dk::test {

// A short game for a client to play through: every phase a second long (the
// test steps them), two rounds, and one player is enough to start.
inline srv::ServerOptions two_quick_rounds(srv::ServerOptions o)
{
    o.ticket_ms = 1000;
    o.bet_ms = 1000;
    o.result_ms = 1000;
    o.pause_ms = 1000;
    o.rounds = 2;
    o.min_players = 1;
    return o;
}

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
