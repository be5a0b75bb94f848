/*
 * Builds one client's core: it wires the socket's incoming lines to the dispatcher and each
 * connection failure to a fatal, modal report, then creates the subsystem handler objects, which
 * take the whole core. Requests leave through send, while reports and termination go out as
 * signals for the windows layer to act on. terminate takes effect at most once.
 */
#include "core/session/client_core.h"

#include "core/account/account_handlers.h"
#include "core/account/lover_handlers.h"
#include "core/admin/admin_handlers.h"
#include "core/cashier/cashier_handlers.h"
#include "core/game/game_handlers.h"
#include "core/net/connection_reports.h"
#include "core/session/session_handlers.h"
#include "core/table/table_handlers.h"

namespace dk {

ClientCore::ClientCore(ClientSettings s, SoundOutput &sound_output, const MachineIdSource &ids, QObject *parent)
    : QObject(parent)
    , settings(std::move(s))
    , sound(sound_output)
    , machine_ids(ids)
    , avatars(session, [this](const QString &line) { send(line); })
{
    connect(&socket, &WSocketQZ::line_received, this, [this](const QString &line) { dispatcher.dispatch_line(line); });
    // Without the connection nothing the game's clocks count towards will
    // come: they stop behind the fatal report.
    connect(&socket, &WSocketQZ::connect_failed, this, [this](int code) {
        game_handlers->stop_clocks();
        report(connection_failed_report(code, settings.server_status_url), true, true);
    });
    connect(&socket, &WSocketQZ::disconnected, this, [this](int code) {
        game_handlers->stop_clocks();
        report(disconnected_report(code, settings.server_status_url), true, true);
    });
    connect(&socket, &WSocketQZ::send_failed, this, [this](const QString &kind, const QString &message) {
        game_handlers->stop_clocks();
        report(send_failed_report(kind, message), true, true);
    });

    // The handlers are made in the constructor body, after every other member has been built, so
    // each one finds the settings, state, dispatcher and socket ready.
    session_handlers = std::make_unique<SessionHandlers>(*this);
    account_handlers = std::make_unique<AccountHandlers>(*this);
    lover_handlers = std::make_unique<LoverHandlers>(*this);
    game_handlers = std::make_unique<GameHandlers>(*this);
    table_handlers = std::make_unique<TableHandlers>(*this);
    admin_handlers = std::make_unique<AdminHandlers>(*this);
    cashier_handlers = std::make_unique<CashierHandlers>(*this);
}

ClientCore::~ClientCore()
{
    // The socket is closed while every member, the handlers included, still exists, because the
    // destructor body runs before any member is destroyed.
    socket.close();
}

bool ClientCore::send(const QString &plain_line)
{
    return socket.send_request(plain_line);
}

void ClientCore::report(const QStringList &lines, bool fatal, bool modal)
{
    Q_EMIT report_requested(lines, fatal, modal);
}

void ClientCore::terminate()
{
    // The flag makes repeated calls do nothing, so the socket is closed and terminate_requested is
    // emitted only on the first call.
    if (terminated_)
        return;
    terminated_ = true;
    socket.close();
    Q_EMIT terminate_requested();
}

} // namespace dk
