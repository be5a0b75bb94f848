// Connections: a burst of requests and then quiet, connections that never
// log in, and how many connections one address may hold.

#include "core/net/wire_codec.h"
#include "server_harness.h"

#include <QLoggingCategory>

#include <vector>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// The bytes of one login-status request as encode_request builds them, so tests can send many in
// one write or split one across two writes.
QByteArray status_request()
{
    return encode_request(u"qz_get_user_login_status&", true);
}

// Drops buffered lines first so an earlier reply cannot pass for this one, then asks once and
// waits up to 3 s. Returns true only if an answer arrives with "1" in field 1.
bool still_served(WireClient &w)
{
    w.clear();
    w.send(u"qz_get_user_login_status&");
    return w.take(u"qz_get_user_login_status_responce", 3000).value(1) == u"1";
}

} // namespace

class TestServerConnections : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // These tests close connections on purpose; the server's info and warning logs are turned
        // off to keep the test output short.
        QLoggingCategory::setFilterRules(QStringLiteral("dk.server.warning=false\ndk.server.info=false"));
    }

    // More requests in one write than one turn handles, every one answered,
    // then quiet: only a line that really waits for its end may time out.
    void a_burst_then_quiet_data()
    {
        QTest::addColumn<int>("requests");
        QTest::addColumn<QByteArray>("tail");   // sent with the burst
        QTest::addColumn<QByteArray>("finish"); // sent a little later
        QTest::addColumn<bool>("stays");
        const QByteArray line = status_request();
        // 17 requests in one write, one more than a single turn handles per the row name, so the
        // rest must still be answered in a later turn.
        QTest::newRow("one more than a turn handles") << 17 << QByteArray() << QByteArray() << true;
        QTest::newRow("fifty, as virtual players' logins") << 50 << QByteArray() << QByteArray() << true;
        // The burst ends with the first 10 bytes of another request; the remaining bytes follow
        // 100 ms later.
        QTest::newRow("then a line ended later") << 50 << line.left(10) << line.mid(10) << true;
        // Here the rest never comes, so the half line must time out and the connection close.
        QTest::newRow("then a line never ended") << 50 << line.left(10) << QByteArray() << false;
    }
    void a_burst_then_quiet()
    {
        QFETCH(int, requests);
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, finish);
        QFETCH(bool, stays);
        ServerOptions o = test_options();
        // A line timeout of 300 ms keeps the waits below short.
        o.line_timeout_ms = 300;
        Harness h(o);
        auto w = h.connect();
        QByteArray burst;
        for (int i = 0; i < requests; ++i)
            burst += status_request();
        w->send_raw(burst + tail);
        // Each request in the burst gets its own answer; a failure reports the index i.
        for (int i = 0; i < requests; ++i)
            QVERIFY2(!w->take(u"qz_get_user_login_status_responce").isEmpty(), qPrintable(QString::number(i)));
        if (!finish.isEmpty()) {
            // 100 ms is under the 300 ms line timeout, so the half line is still being waited for.
            QTest::qWait(100);
            w->send_raw(finish);
            QVERIFY(!w->take(u"qz_get_user_login_status_responce").isEmpty());
        }
        if (!stays) {
            QVERIFY(w->wait_disconnected(3000));
            return;
        }
        // 800 ms is well past 300 ms: a connection whose lines have all ended must survive the
        // quiet.
        QTest::qWait(800); // well past the line timeout
        QVERIFY(w->is_connected());
        QVERIFY(still_served(*w));
    }

    // Without a login a connection lives while it keeps asking (a player
    // filling in the registration); a silent one is closed.
    void a_connection_without_a_login_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("stays");
        QTest::newRow("silent guest") << "silent" << false;
        QTest::newRow("guest that keeps asking") << "asking" << true;
        QTest::newRow("guest that sends only bad lines") << "garbage" << false;
        QTest::newRow("logged in, then silent") << "player" << true;
        QTest::newRow("logged out, then silent") << "logged out" << false;
    }
    void a_connection_without_a_login()
    {
        QFETCH(QString, what);
        QFETCH(bool, stays);
        ServerOptions o = test_options();
        o.login_timeout_ms = 300;
        Harness h(o);
        Player p;
        std::unique_ptr<WireClient> guest;
        WireClient *w = nullptr;
        // The logged-in rows use anna's own connection; "logged out" then logs out on it, so the
        // connection is left without a login.
        if (what == u"player" || what == u"logged out") {
            p = h.player(QStringLiteral("anna"));
            w = p.wire.get();
            if (what == u"logged out")
                w->send(u"qz_user_logout&", {p.id});
        } else {
            guest = h.connect();
            w = guest.get();
        }
        QElapsedTimer timer;
        timer.start();
        // Polls for up to 1 s in 100 ms steps. "asking" sends a request at each step and "garbage"
        // an invalid line, which must not count as asking.
        while (w->is_connected() && timer.elapsed() < 1000) {
            if (what == u"asking")
                w->send(u"qz_get_user_login_status&");
            else if (what == u"garbage")
                w->send_raw("!!!!\r\n");
            QTest::qWait(100);
        }
        if (!stays) {
            QVERIFY(w->wait_disconnected(3000));
            // At least 250 ms passed, so the close came from the 300 ms login timeout and not at
            // once.
            QVERIFY(timer.elapsed() >= 250);
            return;
        }
        QVERIFY(w->is_connected());
        QVERIFY(still_served(*w));
    }

    // A guest whose login waits for its answer is not silent: the server is.
    // The answer comes; then the quiet counts again.
    void a_guest_waiting_for_its_answer_gets_it()
    {
        ServerOptions o = test_options();
        o.login_timeout_ms = 300;
        // With a guess answer delay of 1000 ms, the failed login's reply takes at least 900 ms,
        // three times the login timeout, yet the guest still receives it before it is closed.
        o.guess_limits.answer_ms = 1000;
        Harness h(o);
        auto w = h.connect();
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(h.login(*w, QStringLiteral("NOSUCHSERIAL0000"), QStringLiteral("guess")).value(1), QStringLiteral("1"));
        QVERIFY(timer.elapsed() >= 900);
        QVERIFY(w->wait_disconnected(3000));
    }

    void connections_are_limited_per_address()
    {
        ServerOptions o = test_options();
        o.max_connections_per_address = 3;
        // 0 lifts the guest limit, as the next test shows for both limits, so only the limit of 3
        // applies here.
        o.max_guests_per_address = 0;
        Harness h(o);
        // anna's connection and two guests fill the 3 allowed, so the fourth connection is closed.
        Player anna = h.player(QStringLiteral("anna")); // a player counts as well
        std::vector<std::unique_ptr<WireClient>> guests;
        for (int i = 0; i < 2; ++i)
            guests.push_back(h.connect());
        Harness::settle();
        auto one_too_many = h.connect();
        QVERIFY(one_too_many->wait_disconnected(3000));
        for (auto &g : guests)
            QVERIFY(still_served(*g));
        QVERIFY(anna->is_connected());
        // A connection that leaves makes room for another.
        guests.front()->abort();
        // Waits until the server counts 2 again, anna and the remaining guest, before connecting
        // anew.
        QTRY_COMPARE(h.server.connections(), 2);
        auto next = h.connect();
        Harness::settle(100);
        QVERIFY(next->is_connected());
        QVERIFY(still_served(*next));
    }

    void an_operator_may_lift_the_limit()
    {
        ServerOptions o = test_options();
        o.max_connections_per_address = 0;
        o.max_guests_per_address = 0;
        Harness h(o);
        std::vector<std::unique_ptr<WireClient>> many;
        // 40 connections exceed the default limit of 32 read at the end, yet all stay open with
        // the limit at 0.
        for (int i = 0; i < 40; ++i)
            many.push_back(h.connect());
        Harness::settle(100);
        for (auto &w : many)
            QVERIFY(w->is_connected());
        QVERIFY(still_served(*many.back()));
        QCOMPARE(ServerOptions().max_connections_per_address, 32);
    }
};

QTEST_GUILESS_MAIN(TestServerConnections)
#include "test_server_connections.moc"
