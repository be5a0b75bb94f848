#pragma once

#include "core/table/bet_book.h"

#include <QObject>

namespace dk {

class ClientCore;

// The handlers of this subsystem's incoming messages. Made once per client;
// binds each of its message names to the client's dispatcher. It also keeps
// the player's round bets in step with the game's phases.
class TableHandlers : public QObject {
    Q_OBJECT
public:
    explicit TableHandlers(ClientCore &core);

    BetBook &book() { return book_; }

    void on_process_player_bets_responce(const QString &line);
    void on_broadcast_players_bets(const QString &line);

private:

    ClientCore &core_;
    BetBook book_;
};

} // namespace dk
