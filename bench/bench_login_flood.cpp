// An honest login while others push bad logins as fast as they can: four
// connections from the same address send 120 wrong passwords for an account
// the attacker registered (the referral code is public; an unknown serial
// number costs no check), then a player logs in. The server runs in this process with the
// shipped password cost (Argon2id, interactive); the checks run on its two
// worker threads as in play.

#include "server/client/wire_client.h"
#include "server/game_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString md5(const char *password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex().toUpper());
}

struct Server {
    dk::srv::GameServer server{[] {
        dk::srv::ServerOptions o;
        o.port = 0;
        o.db_path = QStringLiteral(":memory:");
        o.manual_clock = true;
        return o;
    }()};
    QString serial = register_account("owner");
    QString target = register_account("mallory");

    QString register_account(const char *name)
    {
        if (port() == 0)
            server.start(nullptr);
        auto w = connect();
        const QString n = QString::fromLatin1(name);
        w->send(u"qz_update_register_my_account&",
                {"register", "`", n, "0", "`", "0", md5("pw"), "`", "house", "BIOS-" + n, "DISK-" + n});
        return w->take(u"qz_update_register_my_account_responce", 10000).value(2);
    }
    quint16 port() const { return server.port(); }

    std::unique_ptr<dk::srv::WireClient> connect()
    {
        auto w = std::make_unique<dk::srv::WireClient>();
        w->connect_to(QStringLiteral("127.0.0.1"), port());
        w->wait_connected();
        return w;
    }

    // Milliseconds from the owner's login request to its answer.
    double honest_login()
    {
        auto owner = connect();
        QElapsedTimer timer;
        timer.start();
        owner->send(u"qz_user_login&", {serial, md5("pw"), "BIOS-owner", "DISK-owner", "1"});
        const bool ok = owner->take(u"qz_user_login_responce", 30000).value(1) == u"0";
        return ok ? double(timer.nsecsElapsed()) / 1e6 : -1;
    }
};

void login(benchmark::State &state, int attackers, int bad_logins)
{
    int argc = 1;
    char name[] = "bench";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Server s;
    double worst = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<dk::srv::WireClient>> flood;
        for (int i = 0; i < attackers; ++i) {
            flood.push_back(s.connect());
            for (int k = 0; k < bad_logins / attackers; ++k) // as fast as they can: no answer awaited
                flood.back()->send(u"qz_user_login&", {s.target, md5("guess"), "`", "`", "1"});
        }
        QCoreApplication::processEvents();
        const double ms = s.honest_login();
        if (ms < 0)
            state.SkipWithError("the honest login failed");
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
        for (auto &f : flood)
            f->abort();
    }
    state.counters["worst_ms"] = worst;
}

void BM_HonestLoginQuiet(benchmark::State &state)
{
    login(state, 0, 0);
}
BENCHMARK(BM_HonestLoginQuiet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HonestLoginUnder120BadOnes(benchmark::State &state)
{
    login(state, 4, 120);
}
BENCHMARK(BM_HonestLoginUnder120BadOnes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
