// Password guessing: failed logins hold the address and the account they came
// from and for, longer and longer, across reconnects; every failure looks
// alike; the owner still gets in from an address of the account's own.

#include "server_harness.h"

#include "server/handlers/login_delays.h"

#include <QElapsedTimer>

using namespace dk::srv;
using namespace dk::srv::test;

namespace {

const QString kOwnerAddress = QStringLiteral("127.0.0.3");
const QString kAttackerAddress = QStringLiteral("127.0.0.2");
const QString kStranger = QStringLiteral("127.0.0.4");

// Short enough to run quickly, long enough to stay held through a case.
GuessLimits short_limits()
{
    GuessLimits g;
    g.free_failures = 3;
    g.first_hold_ms = 5000;
    g.max_hold_ms = 20000;
    g.forget_after_ms = 60000;
    g.answer_ms = 300;
    return g;
}

struct Timed {
    QString code;
    qint64 ms = 0;
};

// One login on a connection of its own from address, timed to its answer.
Timed login_from(Harness &h, const QString &address, const QString &serial, const QString &password,
                 const QString &bios = QStringLiteral("BIOS1"), const QString &disk = QStringLiteral("DISK1"))
{
    auto w = h.connect_from(address);
    QElapsedTimer timer;
    timer.start();
    const QString code = h.login(*w, serial, password, bios, disk).value(1);
    return {code, timer.elapsed()};
}

} // namespace

class TestServerGuessing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void holds_double_up_to_a_ceiling_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("hold_ms");
        QTest::newRow("none") << 0 << qint64(0);
        QTest::newRow("three are free") << 3 << qint64(0);
        QTest::newRow("the fourth holds a second") << 4 << qint64(1000);
        QTest::newRow("the fifth two") << 5 << qint64(2000);
        QTest::newRow("the thirteenth eight and a half minutes") << 13 << qint64(512000);
        QTest::newRow("the fourteenth the ceiling") << 14 << qint64(15 * 60 * 1000);
        QTest::newRow("a million the ceiling") << (1 << 20) << qint64(15 * 60 * 1000);
    }
    void holds_double_up_to_a_ceiling()
    {
        QFETCH(int, failures);
        QFETCH(qint64, hold_ms);
        QCOMPARE(LoginDelays::hold_after(failures, GuessLimits{}), hold_ms);
    }

    void holds_follow_the_address_and_the_account_not_the_connection()
    {
        const GuessLimits limits; // the shipped ones
        qint64 now = 1'000'000;
        LoginDelays d;
        d.set_clock([&now] { return now; });
        d.trust(QStringLiteral("S1"), QStringLiteral("10.0.0.9")); // the owner registered there
        for (int i = 0; i < 3; ++i) {
            d.failed(QStringLiteral("S1"), QStringLiteral("10.0.0.1"), limits);
            QVERIFY(d.may_try(QStringLiteral("S1"), QStringLiteral("10.0.0.1")));
        }
        d.failed(QStringLiteral("S1"), QStringLiteral("10.0.0.1"), limits);
        // The address is held for every account, the account from every
        // address but its own.
        QCOMPARE(d.address_held_ms(QStringLiteral("10.0.0.1")), 1000);
        QVERIFY(!d.may_try(QStringLiteral("S2"), QStringLiteral("10.0.0.1")));
        QVERIFY(!d.may_try(QStringLiteral("S1"), QStringLiteral("10.0.0.2")));
        QVERIFY(d.may_try(QStringLiteral("S1"), QStringLiteral("10.0.0.9")));
        QVERIFY(d.may_try(QStringLiteral("S2"), QStringLiteral("10.0.0.2")));
        now += 1000;
        QVERIFY(d.may_try(QStringLiteral("S1"), QStringLiteral("10.0.0.2")));

        // Guessing on: the holds reach minutes and stay there.
        for (int i = 0; i < 20; ++i) {
            now += d.address_held_ms(QStringLiteral("10.0.0.1"));
            d.failed(QStringLiteral("S1"), QStringLiteral("10.0.0.1"), limits);
        }
        QCOMPARE(d.address_held_ms(QStringLiteral("10.0.0.1")), limits.max_hold_ms);
        QCOMPARE(d.account_held_ms(QStringLiteral("S1")), limits.max_hold_ms);

        // A right password clears the account's failures, not the address's.
        d.succeeded(QStringLiteral("S1"), QStringLiteral("10.0.0.9"));
        QCOMPARE(d.account_held_ms(QStringLiteral("S1")), 0);
        QCOMPARE(d.address_held_ms(QStringLiteral("10.0.0.1")), limits.max_hold_ms);

        // Failures are forgotten after a quiet time: the free ones come back.
        now += limits.forget_after_ms + 1;
        d.failed(QStringLiteral("S3"), QStringLiteral("10.0.0.1"), limits);
        QCOMPARE(d.address_held_ms(QStringLiteral("10.0.0.1")), 0);
    }

    void a_serial_number_tried_again_and_again_waits_behind_the_others()
    {
        LoginDelays d;
        QCOMPARE(d.next_priority(QStringLiteral("S1")), 0);
        QCOMPARE(d.next_priority(QStringLiteral("S1")), -1);
        QCOMPARE(d.next_priority(QStringLiteral("S2")), 0);
    }

    void registrations_per_address_and_hour()
    {
        qint64 now = 0;
        LoginDelays d;
        d.set_clock([&now] { return now; });
        for (int i = 0; i < 3; ++i) {
            QVERIFY(d.may_register(QStringLiteral("10.0.0.1"), 3));
            d.registered(QStringLiteral("10.0.0.1"));
            now += 60 * 1000;
        }
        QVERIFY(!d.may_register(QStringLiteral("10.0.0.1"), 3));
        QVERIFY(d.may_register(QStringLiteral("10.0.0.2"), 3));
        QVERIFY(d.may_register(QStringLiteral("10.0.0.1"), 0)); // no limit
        now = 60 * 60 * 1000 + 1; // the first is an hour old
        QVERIFY(d.may_register(QStringLiteral("10.0.0.1"), 3));
    }

    void addresses_are_counted_by_what_one_machine_holds_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::newRow("IPv4") << "192.0.2.7"
                              << "192.0.2.7";
        QTest::newRow("IPv4 mapped") << "::ffff:192.0.2.7"
                                     << "192.0.2.7";
        QTest::newRow("IPv6 by its /64") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd"
                                         << "2001:db8:1:2::/64";
        QTest::newRow("no address") << ""
                                    << "?";
    }
    void addresses_are_counted_by_what_one_machine_holds()
    {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QCOMPARE(address_key(QHostAddress(address)), key);
    }

    // Every failure is answered with code 3 at the same time after its
    // request, whichever limit hit and whether the serial exists; an unheld
    // address still hears 1 for an unknown serial, as the client expects.
    void every_failure_looks_alike_data()
    {
        QTest::addColumn<int>("address_failures"); // earlier failures from this address, on another account
        QTest::addColumn<int>("account_failures"); // earlier failures on the account, from another address
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::newRow("right password") << 0 << 0 << kStranger << "own"
                                        << "pw"
                                        << "0";
        QTest::newRow("wrong password") << 0 << 0 << kStranger << "own"
                                        << "guess"
                                        << "3";
        QTest::newRow("unknown serial") << 0 << 0 << kStranger << "NOSUCHSERIAL"
                                        << "pw"
                                        << "1";
        QTest::newRow("held address, right password") << 4 << 0 << kStranger << "own"
                                                      << "pw"
                                                      << "3";
        QTest::newRow("held address, unknown serial") << 4 << 0 << kStranger << "NOSUCHSERIAL"
                                                      << "pw"
                                                      << "3";
        QTest::newRow("held account, right password, another address") << 0 << 4 << kStranger << "own"
                                                                        << "pw"
                                                                        << "3";
        QTest::newRow("held account, right password, the owner's address") << 0 << 4 << kOwnerAddress << "own"
                                                                           << "pw"
                                                                           << "0";
        QTest::newRow("held account, wrong password, the owner's address") << 0 << 4 << kOwnerAddress << "own"
                                                                           << "guess"
                                                                           << "3";
        QTest::newRow("three failures are free") << 3 << 3 << kStranger << "own"
                                                 << "pw"
                                                 << "0";
    }
    void every_failure_looks_alike()
    {
        QFETCH(int, address_failures);
        QFETCH(int, account_failures);
        QFETCH(QString, from);
        QFETCH(QString, serial);
        QFETCH(QString, password);
        QFETCH(QString, code);
        ServerOptions o = test_options();
        o.guess_limits = short_limits();
        Harness h(o);
        auto home = h.connect_from(kOwnerAddress);
        const QString own = h.register_account(*home, QStringLiteral("owner"), QStringLiteral("pw"),
                                               QStringLiteral("house"));
        const QString other = h.register_account(*home, QStringLiteral("other"), QStringLiteral("pw"),
                                                 QStringLiteral("house"), QString(), QStringLiteral("B2"),
                                                 QStringLiteral("D2"));
        for (int i = 0; i < address_failures; ++i) {
            const Timed t = login_from(h, from, other, QStringLiteral("guess"), QStringLiteral("B2"), QStringLiteral("D2"));
            QCOMPARE(t.code, QStringLiteral("3"));
        }
        for (int i = 0; i < account_failures; ++i)
            QCOMPARE(login_from(h, kAttackerAddress, own, QStringLiteral("guess")).code, QStringLiteral("3"));

        const Timed t = login_from(h, from, serial == u"own" ? own : serial, password);
        QCOMPARE(t.code, code);
        const int answer_ms = o.guess_limits.answer_ms;
        if (code == u"0")
            QVERIFY2(t.ms < answer_ms, qPrintable(QString::number(t.ms)));
        else
            QVERIFY2(t.ms >= answer_ms - 5 && t.ms < answer_ms + 250, qPrintable(QString::number(t.ms)));
    }

    // Reconnecting gains nothing: the attacker knows the serial number and
    // the machine's identifiers and opens a new connection for every guess.
    void guesses_through_new_connections_are_held_and_the_owner_gets_in()
    {
        ServerOptions o = test_options();
        o.guess_limits = short_limits();
        o.guess_limits.first_hold_ms = 1500;
        o.guess_limits.answer_ms = 50;
        Harness h(o);
        auto home = h.connect_from(kOwnerAddress);
        const QString serial =
            h.register_account(*home, QStringLiteral("owner"), QStringLiteral("pw"), QStringLiteral("house"));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(login_from(h, kAttackerAddress, serial, QStringLiteral("guess")).code, QStringLiteral("3"));
        // Held now: even the right password is not looked at from there, nor
        // from an address the account has never used.
        QCOMPARE(login_from(h, kAttackerAddress, serial, QStringLiteral("pw")).code, QStringLiteral("3"));
        QCOMPARE(login_from(h, kStranger, serial, QStringLiteral("pw")).code, QStringLiteral("3"));
        // The owner, at home, gets in at once; that frees the account, not
        // the attacker's address.
        QCOMPARE(login_from(h, kOwnerAddress, serial, QStringLiteral("pw")).code, QStringLiteral("0"));
        QCOMPARE(login_from(h, kStranger, serial, QStringLiteral("pw")).code, QStringLiteral("0"));
        QCOMPARE(login_from(h, kAttackerAddress, serial, QStringLiteral("pw")).code, QStringLiteral("3"));
        // Once its hold is over, the address is heard again.
        QTest::qWait(o.guess_limits.first_hold_ms);
        QCOMPARE(login_from(h, kAttackerAddress, serial, QStringLiteral("pw")).code, QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestServerGuessing)
#include "test_server_guessing.moc"
