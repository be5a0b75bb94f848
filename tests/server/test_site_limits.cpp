// What the operator's web site does with what no browser sends: requests too
// long or too big, clients too slow or silent, too many connections, and a
// server stopped while requests are still on their way.

#include "server/web/operator_site.h"
#include "server_harness.h"
#include "site_client.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// Port 0 for the site; the tests read the port actually bound from site()->port(); timeout_ms sets
// how long a connection may take over a request.
ServerOptions site_options(int timeout_ms = 2000)
{
    ServerOptions o = test_options();
    o.web_port = 0;
    o.web_request_timeout_ms = timeout_ms;
    return o;
}

// Builds count header lines of the form "X-Filler-i: " and value_bytes letters; fields(90, 100)
// makes about 90 × 114 bytes, over 8 KiB.
QByteArray fields(int count, int value_bytes)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(value_bytes, 'b') + "\r\n";
    return out;
}

} // namespace

class TestSiteLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oversized_requests_are_refused_and_closed_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray end = " HTTP/1.1\r\nHost: t\r\n\r\n";
        // 9000 bytes of path take the request line past 8 KiB (8192 bytes): 414.
        QTest::newRow("request line over 8 KiB") << "GET /" + QByteArray(9000, 'a') + end << 414;
        QTest::newRow("a megabyte address") << "GET /" + QByteArray(1 << 20, 'a') + end << 414;
        QTest::newRow("fields over 8 KiB") << "GET /help HTTP/1.1\r\n" + fields(90, 100) + "\r\n" << 431;
        // Ten thousand one-byte fields are about 15 bytes each, over 8 KiB in all: 431.
        QTest::newRow("10,000 fields") << "GET /help HTTP/1.1\r\n" + fields(10000, 1) + "\r\n" << 431;
        // A 5000-byte line and about 4500 bytes of fields are each under 8 KiB but over it
        // together, so the limit counts the whole head.
        QTest::newRow("line and fields over 8 KiB together")
            << "GET /" + QByteArray(5000, 'a') + " HTTP/1.1\r\n" + fields(40, 100) + "\r\n"
            << 431;
        QTest::newRow("body over the limit")
            << "POST /shop/card/25 HTTP/1.1\r\nHost: t\r\nContent-Length: 100000\r\n\r\n" + QByteArray(100000, 'x')
            << 413;
        // "3e8" is 1000 in hex: ten chunks make 10000 bytes of body, refused like a declared
        // length.
        QByteArray chunks;
        for (int i = 0; i < 10; ++i)
            chunks += "3e8\r\n" + QByteArray(1000, 'x') + "\r\n";
        QTest::newRow("chunked body over the limit")
            << "POST /shop/card/25 HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n"
            << 413;
        QTest::newRow("not HTTP") << QByteArray("HELLO THERE\r\n\r\n") << 400;
        // A full address in place of a path is refused with 400.
        QTest::newRow("not a path") << "GET http://elsewhere/help" + end << 400;
    }
    // Each row gets a fresh server; the refusal must carry its status, the nosniff and Connection:
    // close fields, and be followed by the site closing the connection.
    void oversized_requests_are_refused_and_closed()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        Harness h(site_options());
        QVERIFY(h.started);
        RawConnection c(h.server.site()->port());
        QVERIFY(c.connected());
        c.send(request);
        QVERIFY(c.wait_answer(5000));
        QCOMPARE(c.status(), status);
        QVERIFY(c.received.contains("\r\nX-Content-Type-Options: nosniff\r\n"));
        QVERIFY(c.received.contains("\r\nConnection: close\r\n"));
        QVERIFY(c.wait_closed(5000));
    }

    // Each row gives the bytes sent first and the bytes sent again every 20 ms; an empty dribble
    // sends nothing more.
    void slow_or_silent_clients_are_closed_at_the_deadline_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("dribble");
        QTest::newRow("silent") << QByteArray() << QByteArray();
        QTest::newRow("request line never ended") << QByteArray("GET /help HTT") << QByteArray();
        // A byte every 20 ms: each read is quick, the whole request never comes.
        QTest::newRow("dribbled fields") << QByteArray("GET /help HTTP/1.1\r\n") << QByteArray("X");
        QTest::newRow("body never finished")
            << QByteArray("POST /shop/card/25 HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345") << QByteArray();
        // A complete request is answered, then nothing more comes; the idle connection must still
        // close at the deadline.
        QTest::newRow("idle after an answer")
            << QByteArray("GET /site.css HTTP/1.1\r\nHost: t\r\n\r\n") << QByteArray();
    }
    void slow_or_silent_clients_are_closed_at_the_deadline()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, dribble);
        // With a 300 ms deadline the close must come between 250 ms and 2800 ms after the first
        // bytes.
        const int deadline = 300;
        Harness h(site_options(deadline));
        QVERIFY(h.started);
        RawConnection c(h.server.site()->port());
        QVERIFY(c.connected());
        QElapsedTimer waited;
        waited.start();
        c.send(first);
        QTimer trickle;
        QObject::connect(&trickle, &QTimer::timeout, [&] { c.send(dribble); });
        if (!dribble.isEmpty())
            trickle.start(20);
        QVERIFY(c.wait_closed(5000));
        const qint64 closed_after = waited.elapsed();
        QVERIFY2(closed_after >= deadline - 50 && closed_after < deadline + 2500,
                 qPrintable(QString::number(closed_after)));
        // Only a first send ending in a blank line is a complete request, answered with 200;
        // otherwise no status arrives and status() is 0.
        QCOMPARE(c.status(), first.endsWith("\r\n\r\n") ? 200 : 0);
    }

    void requests_on_one_connection_are_answered_in_turn()
    {
        Harness h(site_options());
        QVERIFY(h.started);
        RawConnection c(h.server.site()->port());
        QVERIFY(c.connected());
        // Three requests sent at once on one connection, one of them HEAD, so answers must be kept
        // apart in order.
        c.send("GET /site.css HTTP/1.1\r\nHost: t\r\n\r\nHEAD /help HTTP/1.1\r\nHost: t\r\n\r\n"
               "GET /nothing HTTP/1.1\r\nHost: t\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&] { return c.received.count("HTTP/1.1 ") == 3; }, 5000));
        // Status lines are found by their "HTTP/1.1 " start, and the three digits after it are the
        // status.
        const QList<QByteArray> answers = c.received.split('\n');
        QStringList statuses;
        for (const QByteArray &line : answers) {
            if (line.startsWith("HTTP/1.1 "))
                statuses << QString::fromLatin1(line.mid(9, 3));
        }
        // The answers come in the order asked, and the connection stays open.
        QCOMPARE(statuses, (QStringList{"200", "200", "404"}));
        QVERIFY(!c.closed);
    }

    void connections_are_capped_per_address_and_in_all_data()
    {
        QTest::addColumn<int>("per_address");
        QTest::addColumn<int>("in_all");
        QTest::newRow("per address") << 2 << 100;
        QTest::newRow("in all") << 100 << 2;
    }
    void connections_are_capped_per_address_and_in_all()
    {
        QFETCH(int, per_address);
        QFETCH(int, in_all);
        ServerOptions o = site_options();
        o.web_max_per_address = per_address;
        o.web_max_connections = in_all;
        Harness h(o);
        QVERIFY(h.started);
        const quint16 port = h.server.site()->port();
        // Two connections the site has surely taken: each had an answer and
        // is kept alive.
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 2; ++i) {
            held.push_back(std::make_unique<RawConnection>(port));
            QVERIFY(held.back()->connected());
            held.back()->send("GET /site.css HTTP/1.1\r\nHost: t\r\n\r\n");
            QVERIFY(held.back()->wait_answer(5000));
        }
        // The third connection must be closed before any byte of an answer reaches it.
        RawConnection third(port);
        third.send("GET /site.css HTTP/1.1\r\nHost: t\r\n\r\n");
        QVERIFY(third.wait_closed(5000));
        QVERIFY(third.received.isEmpty());

        // A connection that ends leaves room for the next.
        held.front().reset();
        QTRY_COMPARE_WITH_TIMEOUT(fetch(QStringLiteral("http://127.0.0.1:%1/site.css").arg(port)).status, 200, 5000);
    }

    // Twelve status requests are in flight when the server is destroyed; every client must still
    // see its connection closed within 5 s.
    void stopping_with_requests_on_their_way_is_clean()
    {
        auto h = std::make_unique<Harness>(site_options());
        QVERIFY(h->started);
        std::vector<std::unique_ptr<RawConnection>> clients;
        for (int i = 0; i < 12; ++i) {
            clients.push_back(std::make_unique<RawConnection>(h->server.site()->port()));
            QVERIFY(clients.back()->connected());
            clients.back()->send("GET /server-status HTTP/1.1\r\nHost: t\r\n\r\n");
        }
        QTest::qWait(5); // some requests reach the site, their pages not yet built
        h.reset();
        for (const auto &c : clients)
            QVERIFY(c->wait_closed(5000));
    }
};

// Builds a main function that runs this test object without a GUI application.
QTEST_GUILESS_MAIN(TestSiteLimits)
#include "test_site_limits.moc"
