// What a connection may cost the others: its queue of lines to send, its
// share of the event loop, and the bets that come too late.
#include "server_harness.h"

#include "core/net/wire_codec.h"
#include "server/net/client_session.h"
#include "server/net/listener.h"

#include <QSignalSpy>
#include <QTcpSocket>

#include <sys/socket.h>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// A session on one end of a loopback pair whose other end reads nothing:
// small system buffers on both sides, so the session's own queue fills.
struct StalledPair {
    Readiness readiness;
    Listener listener;
    QTcpSocket client;
    std::unique_ptr<ClientSession> session;

    explicit StalledPair(SendLimits limits)
    {
        qintptr descriptor = -1;
        QObject::connect(&listener, &Listener::accepted, [&](qintptr d) { descriptor = d; });
        listener.listen(QHostAddress::LocalHost, 0);
        client.setReadBufferSize(1024);
        client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        client.waitForConnected(5000);
        QTRY_VERIFY_WITH_TIMEOUT(descriptor >= 0, 5000);
        const int small = 4096;
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        session = std::make_unique<ClientSession>(descriptor, readiness, 1, 262144, limits);
    }
};

} // namespace

class TestServerSendPath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_client_that_stays_behind_is_cut_off()
    {
        SendLimits limits;
        limits.max_backlog = 1024 * 1024;
        StalledPair pair(limits);
        QSignalSpy closed(pair.session.get(), &ClientSession::closed);
        const QByteArray broadcast(100 * 1024, 'x');
        for (int i = 0; i < 40 && closed.isEmpty() && pair.session->is_open(); ++i) {
            pair.session->send_shared(broadcast);
            QTest::qWait(5);
            QVERIFY(pair.session->backlog() <= limits.max_backlog);
        }
        QVERIFY(closed.wait(1000) || !closed.isEmpty());
        QCOMPARE(pair.session->backlog(), 0);
    }

    void a_long_queue_gets_no_downloads_and_its_requests_wait()
    {
        StalledPair pair(SendLimits{});
        QSignalSpy lines(pair.session.get(), &ClientSession::line_received);
        QVERIFY(pair.session->serves_downloads());
        // More than the system's buffers on both ends take.
        for (int i = 0; i < 30; ++i)
            pair.session->send_bytes(QByteArray(48 * 1024, 'a'));
        QTest::qWait(20);
        QVERIFY(!pair.session->serves_downloads());
        QVERIFY(pair.session->answers_waiting());
        // Its requests stay unread while its own answers wait.
        pair.client.write("request&\r\n");
        pair.client.flush();
        QTest::qWait(50);
        QCOMPARE(lines.size(), 0);
        // Once the client reads, they are handled.
        pair.client.setReadBufferSize(0);
        QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 1, 5000);
        QVERIFY(pair.session->serves_downloads());
    }

    void a_flood_of_requests_waits_its_turn()
    {
        Harness h;
        Player anna = h.player("anna");
        auto flood = h.connect();
        int handled = 0;
        connect(&h.server, &GameServer::request_handled, this, [&handled] { ++handled; });
        QByteArray requests;
        for (int i = 0; i < 5000; ++i)
            requests += encode_request(u"qz_get_user_login_status&", true);
        flood->send_raw(requests);
        anna->send(u"qz_get_user_login_status&");
        QVERIFY(!anna->take(u"qz_get_user_login_status_responce").isEmpty());
        QVERIFY2(handled < 1000, qPrintable(QStringLiteral("%1 requests handled first").arg(handled)));
        QTRY_COMPARE_WITH_TIMEOUT(handled, 5001, 20000);
    }

    void late_bets_are_counted_apart()
    {
        Harness h;
        Player anna = h.player("anna");
        Player bruno = h.player("bruno");
        QCOMPARE(h.join(anna, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(bruno, "r5"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        QCOMPARE(h.bet(anna, 1, 2000, "<17>5</17>"), QStringLiteral("0"));
        QCOMPARE(h.bet(bruno, 1, 1999, "<17>5</17>"), QStringLiteral("3")); // not its balance
        QVERIFY(h.advance_through("close round"));
        QCOMPARE(h.bet(bruno, 1, 2000, "<17>5</17>"), QStringLiteral("2")); // after the stop
        QCOMPARE(h.bet(bruno, 7, 2000, "<17>5</17>"), QStringLiteral("2")); // a round to come
        QCOMPARE(h.server.game().bets_refused_late(), qint64(1));
        QCOMPARE(h.server.game().bets_refused_other(), qint64(2));
        QVERIFY(h.server.run_command(QStringLiteral("status")).contains(u"1 late, 2 for other reasons"));
    }
};

QTEST_GUILESS_MAIN(TestServerSendPath)
#include "test_server_send_path.moc"
