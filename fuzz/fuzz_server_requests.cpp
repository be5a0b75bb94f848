// The reference server's whole request path on any bytes a client may send:
// deciphering, routing, access and every handler, on an in-memory database.
//
// The input is lines. A line that starts with "qz_" is a plain request and is
// enciphered first, so the mutations reach the handlers; any other line goes
// to the decipher as it is; the line "advance" runs the game schedule's next
// step. A first byte "!" keeps the connection a guest, "#" logs it in as the
// administrator, anything else as the player "anna".
#include "handlers_reached.h"

#include "core/net/code_page.h"
#include "core/net/message_catalogue.h"
#include "core/net/wire_codec.h"
#include "server/game/game_cycle.h"
#include "server/game_server.h"
#include "server/net/client_session.h"
#include "server/net/session_hub.h"
#include "server/store/accounts.h"
#include "server/store/password_hasher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace dk::srv;

namespace {

ServerOptions fuzz_options()
{
    ServerOptions o;
    o.port = 0;
    o.db_path = QStringLiteral(":memory:");
    o.manual_clock = true;
    o.hash_cost = ServerOptions::HashCost::Minimal;
    o.rounds = 3;
    o.admin_password = QStringLiteral("root-pw");
    o.signup_deposit_cents = 100 * 100;
    o.max_guests_per_address = 0;
    return o;
}

struct World {
    int argc = 1;
    char arg0[8] = "fuzz";
    char *argv[2] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
    std::unique_ptr<GameServer> owned;
    QTcpSocket client;
    QPointer<ClientSession> session;
    qint64 anna = 0;
    qint64 admin = 0;
    int inputs = 0;

    World()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false")); // rejected lines are the normal case here
        renew();
        dk::fuzz::report_handlers_at_exit(int(dk::kRequests.size()));
    }

    GameServer &server() { return *owned; }

    // A fresh server now and then: every "advance" adds a game, and a games
    // search that returns thousands of them would make each later input
    // slower than the last.
    void renew()
    {
        client.abort();
        session = nullptr;
        owned.reset();
        owned = std::make_unique<GameServer>(fuzz_options());
        QString error;
        if (!server().start(&error)) {
            std::fprintf(stderr, "fuzz_server_requests: %s\n", qPrintable(error));
            std::abort();
        }
        dk::srv::NewAccount a;
        a.name = QStringLiteral("anna");
        a.serial = QStringLiteral("ANNA000000000001");
        a.password_hash = server().hasher().hash_now(QStringLiteral("0CC175B9C0F1B6A831C399E269772661"));
        a.referrer_id = server().accounts().house()->id;
        a.fun_credit = 5;
        anna = server().accounts().create(a);
        admin = server().accounts().by_name(QStringLiteral("admin"))->id;
        QObject::connect(owned.get(), &GameServer::request_handled,
                         [](const QString &command) { dk::fuzz::handlers_reached().insert(command); });
    }

    // The one connection the lines arrive on; a new one when a handler closed it.
    ClientSession *connection()
    {
        if (session && session->is_open())
            return session;
        client.abort();
        client.connectToHost(QHostAddress::LocalHost, server().port());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            for (ClientSession *s : server().hub().sessions()) {
                if (s->is_open() && s != session.data())
                    session = s;
            }
            if (session && session->is_open() && client.state() == QAbstractSocket::ConnectedState)
                return session;
        }
        std::fprintf(stderr, "fuzz_server_requests: no connection\n");
        std::abort();
    }

    void act_as(ClientSession &s, char mode)
    {
        const qint64 who = mode == '!' ? 0 : mode == '#' ? admin : anna;
        if (s.account_id == who)
            return;
        if (s.logged_in() && server().hub().session_of(s.account_id) == &s)
            server().hub().log_out(s.account_id);
        s.account_id = who;
        s.is_admin = who == admin;
        s.account_name = who == 0 ? QString() : server().accounts().name_of(who);
        if (who != 0)
            server().hub().log_in(who, &s);
    }
};

World *world = nullptr;

} // namespace

// Made once before the first input (so that it is no leak of one) and never
// destroyed: the process ends with the fuzzer.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (++world->inputs % 500 == 0)
        world->renew();
    ClientSession *s = world->connection();
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const char mode = bytes.isEmpty() ? ' ' : bytes.front();
    if (mode == '!' || mode == '#')
        bytes.remove(0, 1);
    world->act_as(*s, mode);
    // Two games' worth of steps per input reach every phase; hundreds
    // would only pile up games.
    int advances = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        if (!world->session || !world->session->is_open())
            break;
        if (line == "advance") {
            if (++advances <= 24)
                world->server().advance();
        } else if (line.startsWith("qz_"))
            Q_EMIT s->line_received(s, dk::encode_request(dk::from_wire(line)));
        else if (!line.isEmpty())
            Q_EMIT s->line_received(s, line);
    }
    // Answers and password work finish, and what was sent is read away.
    QCoreApplication::processEvents();
    world->client.readAll();
    return 0;
}
