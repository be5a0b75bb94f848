#pragma once

#include "core/account/avatar_cache.h"
#include "core/account/lover_directory.h"
#include "core/game/game_state.h"
#include "core/net/dispatcher.h"
#include "core/net/wsocket_qz.h"
#include "core/session/client_settings.h"
#include "core/session/machine_ids.h"
#include "core/session/options_state.h"
#include "core/session/session_state.h"
#include "core/session/sound_output.h"
#include "core/table/bets_state.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace dk {

class SessionHandlers;
class AccountHandlers;
class LoverHandlers;
class GameHandlers;
class TableHandlers;
class AdminHandlers;
class CashierHandlers;

// Everything of one client that is not a window: settings, session, game and
// bets state, the connection and its dispatcher, the avatar cache and lover
// directory, and the message handlers of each subsystem. No globals: a test
// may build two of these in one process.
class ClientCore : public QObject {
    Q_OBJECT
public:
    ClientCore(ClientSettings settings, SoundOutput &sound, const MachineIdSource &machine_ids,
               QObject *parent = nullptr);
    ~ClientCore() override;

    // The single way a request leaves the client. A failure makes the fatal
    // one-line report.
    bool send(const QString &plain_line);

    // Shows a report in the information window (through the windows layer).
    void report(const QStringList &lines, bool fatal, bool modal = false);

    // Ends the program: the main loop stops and the windows go.
    void terminate();
    bool terminated() const { return terminated_; }

    ClientSettings settings;
    SoundOutput &sound;
    const MachineIdSource &machine_ids;

    SessionState session;
    OptionsState options;
    GameState game;
    BetsState bets;
    LoverDirectory lovers;
    WSocketQZ socket;
    Dispatcher dispatcher;
    AvatarCache avatars;

    // One object per subsystem holds the handlers of its messages; each binds
    // its names to the dispatcher when it is made.
    std::unique_ptr<SessionHandlers> session_handlers;
    std::unique_ptr<AccountHandlers> account_handlers;
    std::unique_ptr<LoverHandlers> lover_handlers;
    std::unique_ptr<GameHandlers> game_handlers;
    std::unique_ptr<TableHandlers> table_handlers;
    std::unique_ptr<AdminHandlers> admin_handlers;
    std::unique_ptr<CashierHandlers> cashier_handlers;

Q_SIGNALS:
    void report_requested(const QStringList &lines, bool fatal, bool modal);
    void terminate_requested();

private:
    bool terminated_ = false;
};

} // namespace dk
