// An honest login while another address floods the server with logins. The
// server runs in this process with its shipped options (Argon2id at the
// interactive cost on its two worker threads, the shipped guessing limits);
// loopback addresses stand for the machines: the attacker is 127.0.0.2, the
// honest player 127.0.0.3.
//
// BM_HonestLoginUnder120BadOnes: four connections push 120 wrong passwords
// at once for an account the attacker registered (the referral code is
// public), then the player logs in.
//
// BM_HonestLoginUnder60Reconnecting*: sixty connections from one address,
// each sending one login and starting over on a new connection as soon as it
// is answered, for as long as the run lasts (an attacker's program of its
// own: this program started again with --flood); meanwhile the player logs in
// every 300 ms, as the client does it (login status, then the login; asked
// to wait or refused, it asks again). "Guessing" sends wrong passwords for the
// attacker's account, "OwnPassword" the right one, which no guessing limit
// stops: every login costs a full password check. Each reports the player's
// mean, p95 and worst time from the first request to the game data, its
// refusals and waits, and the flood's logins and their answers.

#include "server/client/wire_client.h"
#include "server/game_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

const QHostAddress kAttacker(QStringLiteral("127.0.0.2"));
const QHostAddress kPlayer(QStringLiteral("127.0.0.3"));

QString md5(const char *password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex().toUpper());
}

void wait_ms(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Server {
    dk::srv::GameServer server{[] {
        dk::srv::ServerOptions o;
        o.port = 0;
        o.db_path = QStringLiteral(":memory:");
        o.manual_clock = true;
        return o;
    }()};
    QString serial = register_account("owner", kPlayer);
    QString target = register_account("mallory", kAttacker);

    QString register_account(const char *name, const QHostAddress &from)
    {
        if (port() == 0)
            server.start(nullptr);
        auto w = connect(from);
        const QString n = QString::fromLatin1(name);
        w->send(u"qz_update_register_my_account&",
                {"register", "`", n, "0", "`", "0", md5("pw"), "`", "house", "BIOS-" + n, "DISK-" + n});
        return w->take(u"qz_update_register_my_account_responce", 10000).value(2);
    }
    quint16 port() const { return server.port(); }

    std::unique_ptr<dk::srv::WireClient> connect(const QHostAddress &from)
    {
        auto w = std::make_unique<dk::srv::WireClient>();
        w->connect_to(QStringLiteral("127.0.0.1"), port(), from);
        w->wait_connected();
        return w;
    }
};

// The honest player's login as the client makes it; its time in ms from the
// first request to the login's success, or -1.
struct HonestLogin {
    double ms = -1;
    int refusals = 0;
    int waits = 0;
};

HonestLogin honest_login(Server &s)
{
    HonestLogin result;
    auto w = s.connect(kPlayer);
    QElapsedTimer timer;
    timer.start();
    w->send(u"qz_get_user_login_status&");
    while (timer.elapsed() < 60000) {
        const QStringList status = w->take(u"qz_get_user_login_status_responce", 30000);
        if (status.value(1) != u"1") {
            ++result.waits;
            wait_ms(1000 * std::max(1, status.value(2).toInt()));
            w->send(u"qz_get_user_login_status&");
            continue;
        }
        w->send(u"qz_user_login&", {s.serial, md5("pw"), "BIOS-owner", "DISK-owner", "1"});
        const QString code = w->take(u"qz_user_login_responce", 30000).value(1);
        if (code == u"0") {
            result.ms = double(timer.nsecsElapsed()) / 1e6;
            return result;
        }
        if (code != u"4")
            return result;
        ++result.refusals;
        w->send(u"qz_get_user_login_status&");
    }
    return result;
}

// Connections from one address, each sending one login and starting over on
// a new connection once it is answered or closed.
class Flood : public QObject {
public:
    Flood(quint16 port, QStringList login, int connections)
        : port_(port)
        , login_(std::move(login))
    {
        for (int i = 0; i < connections; ++i)
            open();
    }
    ~Flood() override { stop(); }

    void stop()
    {
        running_ = false;
        for (auto *w : findChildren<dk::srv::WireClient *>(Qt::FindDirectChildrenOnly))
            QObject::disconnect(w, nullptr, nullptr, nullptr);
    }
    int sent = 0;
    std::map<QString, int> answers;

private:
    void open()
    {
        auto *w = new dk::srv::WireClient(this);
        QObject::connect(w, &dk::srv::WireClient::connected, w, [this, w] {
            w->send(u"qz_user_login&", login_);
            ++sent;
        });
        const auto again = [this, w] {
            QObject::disconnect(w, nullptr, nullptr, nullptr);
            w->abort();
            w->deleteLater();
            if (running_)
                open();
        };
        QObject::connect(w, &dk::srv::WireClient::line_received, w, [this, again](const QString &line) {
            if (!line.startsWith(u"qz_user_login_responce&"))
                return;
            ++answers[line.section(u'&', 1, 1)];
            again();
        });
        QObject::connect(w, &dk::srv::WireClient::disconnected, w, again);
        w->connect_to(QStringLiteral("127.0.0.1"), port_, kAttacker);
    }

    quint16 port_;
    QStringList login_;
    bool running_ = true;
};

struct App {
    int argc = 1;
    char name[6] = "bench";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

void BM_HonestLoginQuiet(benchmark::State &state)
{
    App app;
    Server s;
    double worst = 0;
    for (auto _ : state) {
        const double ms = honest_login(s).ms;
        if (ms < 0)
            state.SkipWithError("the honest login failed");
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_HonestLoginQuiet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HonestLoginUnder120BadOnes(benchmark::State &state)
{
    App app;
    Server s;
    double worst = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<dk::srv::WireClient>> flood;
        for (int i = 0; i < 4; ++i) {
            flood.push_back(s.connect(kAttacker));
            for (int k = 0; k < 30; ++k) // as fast as they can: no answer awaited
                flood.back()->send(u"qz_user_login&", {s.target, md5("guess"), "BIOS-mallory", "DISK-mallory", "1"});
        }
        QCoreApplication::processEvents();
        const double ms = honest_login(s).ms;
        if (ms < 0)
            state.SkipWithError("the honest login failed");
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
        for (auto &f : flood)
            f->abort();
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_HonestLoginUnder120BadOnes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The flood in a program of its own, as an attacker runs it: until its input
// ends, then it prints what it sent and heard.
int run_flood(char **argv)
{
    int argc = 1;
    QCoreApplication app(argc, argv);
    const quint16 port = quint16(QString::fromLatin1(argv[2]).toUInt());
    Flood flood(port, {QString::fromLatin1(argv[3]), md5(argv[4]), "BIOS-mallory", "DISK-mallory", "1"}, 60);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(0, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    app.exec();
    flood.stop();
    std::printf("sent %d", flood.sent);
    for (const auto &[code, n] : flood.answers)
        std::printf(" %s %d", qPrintable(code), n);
    std::printf("\n");
    return 0;
}

void under_reconnecting_flood(benchmark::State &state, const char *password)
{
    App app;
    Server s;
    constexpr int kLogins = 40;
    for (auto _ : state) {
        QProcess flood;
        flood.start(QCoreApplication::applicationFilePath(),
                    {"--flood", QString::number(s.port()), s.target, QString::fromLatin1(password)});
        if (!flood.waitForStarted()) {
            state.SkipWithError("the flood did not start");
            break;
        }
        wait_ms(1000); // the flood in full swing
        std::vector<double> times;
        int refusals = 0;
        int waits = 0;
        for (int i = 0; i < kLogins; ++i) {
            const HonestLogin h = honest_login(s);
            if (h.ms < 0) {
                state.SkipWithError("the honest login failed");
                break;
            }
            times.push_back(h.ms);
            refusals += h.refusals;
            waits += h.waits;
            wait_ms(300);
        }
        flood.closeWriteChannel();
        QElapsedTimer waited;
        waited.start();
        while (flood.state() != QProcess::NotRunning && waited.elapsed() < 10000)
            wait_ms(50);
        const QStringList report = QString::fromLatin1(flood.readAllStandardOutput()).simplified().split(u' ');
        for (qsizetype i = 0; i + 1 < report.size(); i += 2)
            state.counters[(i == 0 ? QStringLiteral("flood_logins") : "flood_code_" + report[i]).toStdString()] =
                report[i + 1].toInt();
        if (times.empty())
            break;
        std::sort(times.begin(), times.end());
        double sum = 0;
        for (double t : times)
            sum += t;
        const double mean = sum / double(times.size());
        state.SetIterationTime(mean / 1000);
        state.counters["mean_ms"] = mean;
        state.counters["p50_ms"] = times[times.size() / 2];
        state.counters["p95_ms"] = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
        state.counters["worst_ms"] = times.back();
        state.counters["refusals"] = refusals;
        state.counters["waits"] = waits;
    }
}

void BM_HonestLoginUnder60ReconnectingGuessing(benchmark::State &state)
{
    under_reconnecting_flood(state, "guess");
}
BENCHMARK(BM_HonestLoginUnder60ReconnectingGuessing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HonestLoginUnder60ReconnectingOwnPassword(benchmark::State &state)
{
    under_reconnecting_flood(state, "pw");
}
BENCHMARK(BM_HonestLoginUnder60ReconnectingOwnPassword)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--flood") == 0)
        return run_flood(argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
