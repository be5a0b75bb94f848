#pragma once

// A game server in the test process and protocol players talking to it
// over loopback, the way the game client does.

#include "core/net/wire_text.h"
#include "core/net/wire_values.h"
#include "pg_cluster.h"
#include "server/client/wire_client.h"
#include "server/game/game_cycle.h"
#include "server/game_server.h"
#include "server/net/session_hub.h"
#include "server/store/accounts.h"
#include "server/store/bank.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace dk::srv::test {

// K1 = 1 and K2 = 17 * 65536 make the numbers 17, 34, 14, 31, 11, ...
inline FixedNumbers kSeventeens{1, 17U * 65536U, 0};

inline ServerOptions test_options()
{
    ServerOptions o;
    o.port = 0;
    o.db_path = QStringLiteral(":memory:");
    o.manual_clock = true;
    o.hash_cost = ServerOptions::HashCost::Minimal;
    o.rounds = 3;
    o.min_players = 2;
    o.start_balance = 2000;
    o.end_balance = 5000;
    o.fun_credit = 5;
    o.signup_deposit_cents = 100 * 100;
    o.bets_flush_ms = 1;
    // Each event at once, so that a test reads a join or a login right after
    // its answer; the gathering has tests of its own.
    o.events_flush_ms = 0;
    o.fixed_numbers = kSeventeens;
    o.max_registrations_per_hour = 0; // every test player registers from the loopback address
    return o;
}

// The engine the server tests run on: SQLite in memory, or with
// DK_TEST_DB=postgresql (CTest's *_postgresql tests) a fresh database of a
// cluster the test program starts itself.
inline bool testing_on_postgres()
{
    return qEnvironmentVariable("DK_TEST_DB") == u"postgresql";
}

// One cluster per test program, started on first use and stopped when the
// program ends (or by its watchdog, when the program dies).
inline PgCluster &test_cluster()
{
    static PgCluster cluster;
    return cluster;
}

// Empty when the tests' engine can run; else why PostgreSQL cannot.
inline QString test_database_problem()
{
    if (!testing_on_postgres())
        return {};
    static const QString problem = [] {
        // A server on a URI keeps the administrator's password in systemd's
        // state folder, else in the folder it runs in: here the program's own.
        static QTemporaryDir state_folder;
        qputenv("STATE_DIRECTORY", QFile::encodeName(state_folder.path()));
        QString why;
        return test_cluster().start(&why) ? QString() : why;
    }();
    return problem;
}

// Every test function of a program that runs on both engines begins so:
// skipped, loudly, where PostgreSQL cannot run.
#define DK_SKIP_WITHOUT_TEST_DATABASE()                                                                                \
    do {                                                                                                               \
        const QString why_not = dk::srv::test::test_database_problem();                                                \
        if (!why_not.isEmpty())                                                                                        \
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot run here: ") + why_not));                               \
    } while (false)

// A database for one server: ":memory:" stays SQLite's; on PostgreSQL a
// fresh database in place of it, dropped again when the test is done.
class TestDatabase {
public:
    explicit TestDatabase(const QString &path)
        : path_(path)
    {
        if (path == u":memory:" && testing_on_postgres() && test_database_problem().isEmpty()) {
            QString error;
            path_ = test_cluster().create_database(&error);
            if (path_.isEmpty())
                qWarning("no test database: %s", qPrintable(error));
            else
                dropped_ = true;
        }
    }
    ~TestDatabase()
    {
        if (dropped_)
            test_cluster().drop_database(path_);
    }
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &path() const { return path_; }
    ServerOptions options(ServerOptions o) const
    {
        o.db_path = path_;
        return o;
    }

private:
    QString path_;
    bool dropped_ = false;
};

inline QString md5(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
}

struct Player {
    std::unique_ptr<WireClient> wire;
    QString name;
    QString serial;
    QString password;
    QString id;
    QString entry;
    QString bios;
    QString disk;
    WireClient *operator->() { return wire.get(); }
};

class Harness {
public:
    explicit Harness(ServerOptions options = test_options())
        : database(options.db_path)
        , server(database.options(std::move(options)))
    {
        QString error;
        started = server.start(&error);
        if (!started)
            qWarning("server did not start: %s", qPrintable(error));
    }

    std::unique_ptr<WireClient> connect()
    {
        auto w = std::make_unique<WireClient>();
        w->connect_to(QStringLiteral("127.0.0.1"), server.port());
        w->wait_connected();
        return w;
    }

    // From another loopback address (127.0.0.2 ...), which the server counts
    // as another address.
    std::unique_ptr<WireClient> connect_from(const QString &address)
    {
        auto w = std::make_unique<WireClient>();
        w->connect_to(QStringLiteral("127.0.0.1"), server.port(), QHostAddress(address));
        w->wait_connected();
        return w;
    }

    // Registers through the referral code and returns the account's serial,
    // or an empty text with the failure code in *code.
    QString register_account(WireClient &w, const QString &name, const QString &password, const QString &referral,
                             const QString &email = QString(), const QString &bios = QStringLiteral("BIOS1"),
                             const QString &disk = QStringLiteral("DISK1"), QString *code = nullptr)
    {
        w.send(u"qz_update_register_my_account&",
               {QStringLiteral("register"), QStringLiteral("`"), name, QStringLiteral("0"),
                email.isEmpty() ? QStringLiteral("`") : email, QStringLiteral("0"), md5(password), QStringLiteral("`"),
                referral, bios, disk});
        const QStringList f = w.take(u"qz_update_register_my_account_responce");
        if (code)
            *code = f.value(1);
        return f.value(1) == u"0" ? f.value(2) : QString();
    }

    // The login response's fields.
    QStringList login(WireClient &w, const QString &serial, const QString &password,
                      const QString &bios = QStringLiteral("BIOS1"), const QString &disk = QStringLiteral("DISK1"))
    {
        w.send(u"qz_user_login&", {serial, md5(password), bios, disk, QStringLiteral("1")});
        return w.take(u"qz_user_login_responce");
    }

    // A registered, logged-in player with the game data read.
    Player player(const QString &name, const QString &referral = QStringLiteral("house"))
    {
        Player p;
        p.wire = connect();
        p.name = name;
        p.password = name + QStringLiteral("-pw");
        p.bios = QStringLiteral("BIOS-") + name;
        p.disk = QStringLiteral("DISK-") + name;
        p.serial = register_account(*p.wire, name, p.password, referral, QString(), p.bios, p.disk);
        const QStringList f = login(*p.wire, p.serial, p.password, p.bios, p.disk);
        p.id = f.value(2);
        p.wire->take(u"qz_load_game_responce");
        return p;
    }

    // Joins and returns the response's code; the entry is kept.
    QString join(Player &p, const QString &room)
    {
        p->send(u"qz_join_game&", {room, p.id, QStringLiteral("1")});
        const QStringList f = p->take(u"qz_join_game_responce");
        if (f.value(1) == u"0")
            p.entry = f.value(2);
        return f.value(1);
    }

    QString bet(Player &p, int round, qint64 balance_before, const QString &bets)
    {
        p->send(u"qz_process_player_bets&",
                {p.name, p.entry, QString::number(round), QString::number(balance_before), bets, QStringLiteral("1")});
        return p->take(u"qz_process_player_bets_responce").value(1);
    }

    // Steps the schedule to the named step and runs it.
    bool advance_through(const QString &step)
    {
        for (int i = 0; i < 100; ++i) {
            const QString name = server.game().pending_step();
            if (!server.advance())
                return false;
            if (name == step)
                return true;
        }
        return false;
    }

    // Lets the server handle what is in flight.
    static void settle(int ms = 20) { QTest::qWait(ms); }

    Books books() { return server.bank().books(); }
    Balances balances(const Player &p) { return server.bank().balances(p.id.toLongLong()); }

    TestDatabase database; // before the server, which it outlives
    GameServer server;
    bool started = false;
};

} // namespace dk::srv::test
