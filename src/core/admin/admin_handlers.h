#pragma once

#include "core/admin/games_history.h"
#include "core/admin/server_statistics.h"
#include "core/admin/virtual_players.h"
#include "core/rng/game_verification.h"

#include <QObject>

namespace dk {

class ClientCore;

// The games history and the administrator's tools: the handlers of their
// answers, bound to the client's dispatcher when made, and the state the
// games and admin windows show. Widget-free, so each handler can be driven
// by lines alone.
class AdminHandlers : public QObject {
    Q_OBJECT
public:
    explicit AdminHandlers(ClientCore &core);
    ~AdminHandlers() override;

    GamesHistory games;
    ServerStatistics srs;
    VirtualPlayers virtual_players;
    // Every game this client watched, for one-click verification.
    GameJournal journal;

    // Regenerates a game's numbers and compares them with the journal.
    GameVerification verify(const QString &game_id, const QString &k1, const QString &k2, const QString &seed,
                            int count);
    // A watched game, from the parameters the journal holds.
    GameVerification verify_watched(const QString &game_id);
};

} // namespace dk
