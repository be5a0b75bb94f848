// What one client must not be able to do to the others: slow every login with
// bad passwords, hold connections with lines that never end, crowd the server
// with connections that never log in; and what a killed server leaves behind.

#include "server_harness.h"

#include "server/store/database.h"
#include "server/store/password_hasher.h"
#include "server/store/records.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace dk::srv;
using namespace dk::srv::test;

namespace {

const QString kFlood = QStringLiteral("127.0.0.2");

// A wrong-password login for serial from the account's machine, without
// waiting for the answer.
void send_bad_login(WireClient &w, const QString &serial, const QString &bios = QStringLiteral("BIOS1"),
                    const QString &disk = QStringLiteral("DISK1"))
{
    w.send(u"qz_user_login&", {serial, md5(QStringLiteral("guess")), bios, disk, QStringLiteral("1")});
}

// The codes of every login answer received so far.
QStringList login_codes(WireClient &w)
{
    QStringList codes;
    for (const QStringList &f : w.take_all(u"qz_user_login_responce"))
        codes << f.value(1);
    return codes;
}

// A dk-server program on a database file, as an operator runs it.
class ServerProcess {
public:
    explicit ServerProcess(const QString &db) { start(db); }
    ~ServerProcess() { stop(); }

    quint16 port = 0;

    void kill()
    {
        process_.kill(); // SIGKILL: nothing is cleaned up
        process_.waitForFinished(5000);
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000))
            kill();
    }

private:
    void start(const QString &db)
    {
        process_.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/dk-server"));
        process_.setArguments({"--listen", "127.0.0.1:0", "--db", db, "--hash-cost", "minimal", "--ticket-seconds",
                               "2", "--bet-seconds", "60", "--min-players", "2", "--signup-deposit", "100"});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        while (port == 0 && waited.elapsed() < 10000 && process_.waitForReadyRead(10000)) {
            out += process_.readAllStandardOutput();
            const auto m = listening.match(QString::fromUtf8(out));
            if (m.hasMatch())
                port = quint16(m.captured(1).toUInt());
        }
    }

    QProcess process_;
};

struct Remote {
    std::unique_ptr<WireClient> wire;
    QString id;
};

// Registers and logs in through the protocol only.
Remote remote_player(quint16 port, const QString &name)
{
    Remote r;
    r.wire = std::make_unique<WireClient>();
    r.wire->connect_to(QStringLiteral("127.0.0.1"), port);
    r.wire->wait_connected();
    WireClient &w = *r.wire;
    w.send(u"qz_update_register_my_account&",
           {"register", "`", name, "0", "`", "0", md5(name), "`", "house", "B-" + name, "D-" + name});
    const QString serial = w.take(u"qz_update_register_my_account_responce").value(2);
    w.send(u"qz_user_login&", {serial, md5(name), "B-" + name, "D-" + name, "1"});
    r.id = w.take(u"qz_user_login_responce").value(2);
    return r;
}

} // namespace

class TestServerHardening : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void an_honest_login_is_quick_under_a_flood_of_bad_ones()
    {
        ServerOptions o = test_options();
        o.hash_cost = ServerOptions::HashCost::Interactive; // checks as slow as in play
        Harness h(o);
        QVERIFY(h.started);
        // The attacker registers an account of its own (the referral code is
        // public) and guesses at it from its own address: an unknown serial
        // costs no check.
        auto attacker = h.connect_from(kFlood);
        const QString target = h.register_account(*attacker, QStringLiteral("mallory"), QStringLiteral("secret"),
                                                  QStringLiteral("house"), QString(), QStringLiteral("B2"),
                                                  QStringLiteral("D2"));
        auto owner = h.connect();
        const QString serial = h.register_account(*owner, QStringLiteral("owner"), QStringLiteral("pw"),
                                                  QStringLiteral("house"));
        QVERIFY(!target.isEmpty() && !serial.isEmpty());
        const auto timed_login = [&h, &serial] {
            auto w = h.connect();
            QElapsedTimer timer;
            timer.start();
            const bool ok = h.login(*w, serial, QStringLiteral("pw")).value(1) == u"0";
            return ok ? timer.elapsed() : qint64(-1);
        };
        const qint64 quiet = timed_login();
        QVERIFY(quiet >= 0);

        // Four connections from the attacker's address push ten guesses each.
        std::vector<std::unique_ptr<WireClient>> attackers;
        for (int i = 0; i < 4; ++i) {
            attackers.push_back(h.connect_from(kFlood));
            for (int k = 0; k < 10; ++k)
                send_bad_login(*attackers.back(), target, QStringLiteral("B2"), QStringLiteral("D2"));
        }
        Harness::settle(50);
        const qint64 flooded = timed_login();
        qInfo("honest login: %lld ms quiet, %lld ms under the flood", quiet, flooded);
        // Unbounded, the forty checks would queue ahead of it: some twenty
        // check times on two threads. Bounded, it waits for one at most.
        QVERIFY(flooded >= 0);
        QVERIFY2(flooded < 6 * quiet + 300, qPrintable(QString::number(flooded)));

        // Each attacking connection had one check at a time: the rest were
        // refused at once; the checked ones are answered late as wrong.
        QTest::qWait(o.guess_limits.answer_ms + 500);
        int refused = 0;
        int wrong = 0;
        for (auto &a : attackers) {
            const QStringList codes = login_codes(*a);
            refused += int(codes.count(QStringLiteral("4")));
            wrong += int(codes.count(QStringLiteral("3")));
        }
        QCOMPARE(refused, 36);
        QVERIFY(wrong <= 4);
    }

    // Thirty connections from one address (within what one address may
    // open), a wrong password each: the address gets its share of the
    // password work and no more, and a player from another address is
    // neither refused nor queued behind it.
    void an_honest_login_from_another_address_passes_a_flood_from_one()
    {
        ServerOptions o = test_options();
        o.hash_cost = ServerOptions::HashCost::Interactive;
        Harness h(o);
        auto attacker = h.connect_from(kFlood);
        const QString target = h.register_account(*attacker, QStringLiteral("mallory"), QStringLiteral("secret"),
                                                  QStringLiteral("house"), QString(), QStringLiteral("B2"),
                                                  QStringLiteral("D2"));
        auto owner = h.connect();
        const QString serial =
            h.register_account(*owner, QStringLiteral("owner"), QStringLiteral("pw"), QStringLiteral("house"));
        std::vector<std::unique_ptr<WireClient>> flood;
        for (int i = 0; i < 30; ++i)
            flood.push_back(h.connect_from(kFlood));
        for (auto &f : flood) // all within a check's time
            send_bad_login(*f, target, QStringLiteral("B2"), QStringLiteral("D2"));
        Harness::settle(50);
        QCOMPARE(h.server.hasher().running(), 1); // one worker stays free for others
        QVERIFY(h.server.hasher().queued() <= PasswordHasher::kChecksPerShare);
        owner->send(u"qz_get_user_login_status&");
        QCOMPARE(owner->take(u"qz_get_user_login_status_responce").value(1), QStringLiteral("1"));
        QCOMPARE(h.login(*owner, serial, QStringLiteral("pw")).value(1), QStringLiteral("0"));
        QVERIFY(h.server.hasher().queued() > 0); // it did not wait for the flood's checks
        // The rest are refused as late as a failure is answered.
        int refused = 0;
        const auto count_refused = [&] {
            for (auto &f : flood)
                refused += int(login_codes(*f).count(QStringLiteral("4")));
            return refused;
        };
        QTRY_COMPARE(count_refused(), 30 - PasswordHasher::kChecksPerShare);
    }

    void a_full_queue_makes_room_for_a_new_address()
    {
        ServerOptions o = test_options();
        o.hash_cost = ServerOptions::HashCost::Interactive;
        o.max_password_checks = 3;
        Harness h(o);
        auto attacker = h.connect_from(kFlood);
        const QString target = h.register_account(*attacker, QStringLiteral("mallory"), QStringLiteral("secret"),
                                                  QStringLiteral("house"), QString(), QStringLiteral("B2"),
                                                  QStringLiteral("D2"));
        auto owner = h.connect();
        const QString serial =
            h.register_account(*owner, QStringLiteral("owner"), QStringLiteral("pw"), QStringLiteral("house"));
        std::vector<std::unique_ptr<WireClient>> flood;
        for (int i = 0; i < 3; ++i)
            flood.push_back(h.connect_from(kFlood));
        for (auto &f : flood)
            send_bad_login(*f, target, QStringLiteral("B2"), QStringLiteral("D2"));
        QTRY_VERIFY(h.server.hasher().queue_full()); // within the first check's time
        // The newest waiting check of the biggest share gives way.
        QCOMPARE(h.login(*owner, serial, QStringLiteral("pw")).value(1), QStringLiteral("0"));
        QStringList codes;
        for (auto &f : flood)
            codes << f->take(u"qz_user_login_responce").value(1);
        codes.sort();
        QCOMPARE(codes, (QStringList{"3", "3", "4"}));
    }

    void a_closed_connection_leaves_no_password_work_behind()
    {
        ServerOptions o = test_options();
        o.hash_cost = ServerOptions::HashCost::Interactive;
        Harness h(o);
        auto w = h.connect();
        const QString serial =
            h.register_account(*w, QStringLiteral("owner"), QStringLiteral("pw"), QStringLiteral("house"));
        std::vector<std::unique_ptr<WireClient>> gone;
        for (int i = 0; i < 8; ++i) {
            gone.push_back(h.connect());
            send_bad_login(*gone.back(), serial);
        }
        Harness::settle(30);
        for (auto &g : gone)
            g->abort();
        // Each check takes a while on a slow (sanitized, shared) machine.
        QTRY_COMPARE_WITH_TIMEOUT(h.server.hasher().queued(), 0, 30000);
        QVERIFY(h.server.hasher().dropped() >= 1);
    }

    void the_password_queue_is_bounded()
    {
        ServerOptions o = test_options();
        o.hash_cost = ServerOptions::HashCost::Interactive;
        o.max_password_checks = 2;
        Harness h(o);
        auto w = h.connect();
        const QString serial =
            h.register_account(*w, QStringLiteral("owner"), QStringLiteral("pw"), QStringLiteral("house"));
        std::vector<std::unique_ptr<WireClient>> guessers;
        for (int i = 0; i < 3; ++i) {
            guessers.push_back(h.connect());
            send_bad_login(*guessers.back(), serial);
            Harness::settle(5);
        }
        // The third found the queue full; the status tells a client to wait.
        w->send(u"qz_get_user_login_status&");
        QCOMPARE(w->take(u"qz_get_user_login_status_responce").mid(1), (QStringList{"0", "1"}));
        QCOMPARE(guessers[2]->take(u"qz_user_login_responce").value(1), QStringLiteral("4"));
    }

    void a_line_that_never_ends_closes_its_connection_but_quiet_does_not()
    {
        ServerOptions o = test_options();
        o.line_timeout_ms = 400;
        Harness h(o);
        auto dribbler = h.connect();
        auto quiet = h.connect();
        auto slow_but_whole = h.connect();
        QElapsedTimer timer;
        timer.start();
        while (dribbler->is_connected() && timer.elapsed() < 3000) {
            dribbler->send_raw("x");
            slow_but_whole->send(u"qz_get_user_login_status&");
            QTest::qWait(100);
        }
        QVERIFY(!dribbler->is_connected());
        QVERIFY(timer.elapsed() >= 400);
        QTest::qWait(300);
        QVERIFY(quiet->is_connected());
        QVERIFY(slow_but_whole->is_connected());
        QVERIFY(slow_but_whole->has(u"qz_get_user_login_status_responce"));
    }

    void connections_without_a_login_are_limited_per_address()
    {
        ServerOptions o = test_options();
        o.max_guests_per_address = 3;
        Harness h(o);
        Player anna = h.player(QStringLiteral("anna")); // logged in: not a guest
        std::vector<std::unique_ptr<WireClient>> guests;
        for (int i = 0; i < 3; ++i)
            guests.push_back(h.connect());
        Harness::settle();
        auto one_too_many = h.connect();
        QVERIFY(one_too_many->wait_disconnected(3000));
        for (auto &g : guests)
            QVERIFY(g->is_connected());
        QVERIFY(anna->is_connected());
        // A guest that leaves makes room for another.
        guests.front()->abort();
        Harness::settle(50);
        auto next = h.connect();
        Harness::settle(100);
        QVERIFY(next->is_connected());
    }

    void a_game_interrupted_by_a_kill_ends_as_not_played()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("server.sqlite"));
        {
            ServerProcess server(db);
            QVERIFY(server.port != 0);
            Remote a = remote_player(server.port, QStringLiteral("anna"));
            Remote b = remote_player(server.port, QStringLiteral("bob"));
            for (Remote *p : {&a, &b}) {
                p->wire->send(u"qz_join_game&", {"r5", p->id, "1"});
                QCOMPARE(p->wire->take(u"qz_join_game_responce").value(1), QStringLiteral("0"));
            }
            QCOMPARE(a.wire->take(u"qz_start_game", 10000).value(3), QStringLiteral("1")); // r5 runs
            QVERIFY(!a.wire->take(u"qz_round_start", 5000).isEmpty());
            server.kill();
        }
        {
            ServerProcess again(db); // refunds and marks on start
            QVERIFY(again.port != 0);
        }
        Database store;
        QString error;
        QVERIFY(store.open(db, &error));
        Statement first = store.prepare("SELECT finished_at IS NOT NULL, rounds_played, game_id FROM games ORDER BY id");
        QVERIFY(first.next());
        QCOMPARE(first.int64(0), 1);
        QCOMPARE(first.int64(1), 0);
        const QString game_id = first.text(2);
        Records records(store);
        const QList<QStringList> games = records.games_of(QDate::currentDate());
        QVERIFY(!games.isEmpty());
        QCOMPARE(games.first().value(0), game_id);
        QCOMPARE(games.first().value(26), QStringLiteral("3")); // r5 did not play
        Statement held = store.prepare("SELECT count(*) FROM tickets WHERE status = 0");
        QVERIFY(held.next());
        QCOMPARE(held.int64(0), 0);
    }
};

QTEST_MAIN(TestServerHardening)
#include "test_server_hardening.moc"
