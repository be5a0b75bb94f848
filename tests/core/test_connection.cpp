/*
 * Drives WSocketQZ against a FakeServer on loopback and checks what its signals and report helpers
 * produce. It covers a refused connection, a server close, and a send before connecting. It also
 * checks how incoming bytes are split into lines: terminators, NUL, code page decoding and
 * over-long lines. Further tests check that handlers keep receiving lines inside a nested event
 * loop, that a long burst is spread over several loop turns, and that wait_pumping dispatches
 * events for its full delay.
 */
#include "fake_server.h"

#include "core/net/connection_reports.h"
#include "core/net/wait_pumping.h"
#include "core/net/wsocket_qz.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace dk;

namespace {

// Listening on port 0 lets the system pick a free port. Closing it right away leaves a port with
// no listener for the refused-connection test.
quint16 closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

const QString kStatusUrl = QStringLiteral("https://orvanta.example/server-status");

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unreachable_server_reports_connection_failed()
    {
        WSocketQZ socket;
        QSignalSpy failed(&socket, &WSocketQZ::connect_failed);
        socket.connect_to_server(QStringLiteral("127.0.0.1"), closed_port());
        QVERIFY(failed.wait(5000));
        const int code = failed.at(0).at(0).toInt();
        // A failed connect emits this code and leaves the socket Ended. The report quotes the code
        // and the status URL over five lines.
        QCOMPARE(code, 10061);
        QCOMPARE(socket.state(), WSocketQZ::State::Ended);
        QCOMPARE(connection_failed_report(code, kStatusUrl), (QStringList{
            "Connection failed, error #10061",
            "Your Internet Connection or Our Server may be down.",
            "Please check if the problem is not on your side.",
            "Also review our Server Status page here: https://orvanta.example/server-status, just in case the issue resides on our end.",
            "We appreciate your patience and understanding.",
        }));
    }

    void server_closing_reports_disconnected()
    {
        test::FakeServer server;
        WSocketQZ socket;
        QSignalSpy lost(&socket, &WSocketQZ::disconnected);
        QSignalSpy lines(&socket, &WSocketQZ::line_received);
        socket.connect_to_server(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(server.wait_for_client());
        // QTRY_COMPARE polls while running the event loop, because the connection completes
        // asynchronously.
        QTRY_COMPARE(socket.state(), WSocketQZ::State::Connected);
        server.send_line(QStringLiteral("qz_round_start&1"));
        server.drop_client();
        QVERIFY(lost.wait(5000));
        // The last line before the close still arrives first.
        QCOMPARE(lines.size(), 1);
        // A close by the server reports code 0. A nonzero code, here 10054, also gives a five-line
        // report.
        QCOMPARE(disconnected_report(lost.at(0).at(0).toInt(), kStatusUrl).first(),
                 QStringLiteral("Disconnected, error #0"));
        QCOMPARE(disconnected_report(10054, kStatusUrl).size(), 5);
    }

    void send_before_connect_is_a_one_line_report()
    {
        WSocketQZ socket;
        QSignalSpy failed(&socket, &WSocketQZ::send_failed);
        // With no connection, send_request returns false and emits send_failed once. Its two
        // string arguments are folded by send_failed_report into one line.
        QVERIFY(!socket.send_request(QStringLiteral("qz_get_user_login_status&")));
        QCOMPARE(failed.size(), 1);
        const QStringList report = send_failed_report(failed.at(0).at(0).toString(), failed.at(0).at(1).toString());
        QCOMPARE(report, QStringList{"ESocketException: Socket is not connected (#10057 in Send)"});
    }

    void requests_arrive_deciphered()
    {
        test::FakeServer server;
        WSocketQZ socket;
        socket.connect_to_server(QStringLiteral("127.0.0.1"), server.port());
        QTRY_COMPARE(socket.state(), WSocketQZ::State::Connected);
        // The fake server decodes what the socket sends, and requests() keeps arrival order. An
        // empty bad_lines means every line decoded, the accented name included.
        QVERIFY(socket.send_request(QStringLiteral("qz_search_sn&`^WD-123^")));
        QVERIFY(socket.send_request(QStringLiteral("qz_user_login&SN^Jos\u00e9^`^`^1^")));
        QCOMPARE(server.wait_for_request(QStringLiteral("qz_user_login&")), QStringLiteral("qz_user_login&SN^Jos\u00e9^`^`^1^"));
        QCOMPARE(server.requests().first(), QStringLiteral("qz_search_sn&`^WD-123^"));
        QVERIFY(server.bad_lines().isEmpty());
    }

    void line_framing()
    {
        test::FakeServer server;
        WSocketQZ socket;
        QSignalSpy lines(&socket, &WSocketQZ::line_received);
        QSignalSpy dropped(&socket, &WSocketQZ::line_dropped);
        socket.connect_to_server(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(server.wait_for_client());
        QTRY_COMPARE(socket.state(), WSocketQZ::State::Connected);

        // The CR and LF of the first line arrive in separate writes 50 ms apart and still end the
        // line.
        server.send_raw("qz_a&1\r");
        QTest::qWait(50);
        server.send_raw("\nqz_b&2\n\r\n");           // LF inside the line stays
        server.send_raw(QByteArray("qz_c&3\0junk\r\n", 13)); // text ends at NUL
        server.send_raw("qz_d&\xe9\x80\r\n");          // Windows-1252
        // A line of kLineLimit + 10 bytes is dropped. line_dropped reports its size plus the two
        // terminator bytes, and no line_received is emitted for it.
        QByteArray huge(WSocketQZ::kLineLimit + 10, 'x');
        server.send_raw(huge);
        server.send_raw("\r\nqz_e&after\r\n");          // the stream resynchronises
        // Six lines are sent and five arrive: qz_a, qz_b with its lone LF, qz_c cut at the NUL,
        // qz_d decoded, and qz_e after the dropped line.
        QTRY_COMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0).at(0).toString(), QStringLiteral("qz_a&1"));
        QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("qz_b&2\n"));
        QCOMPARE(lines.at(2).at(0).toString(), QStringLiteral("qz_c&3"));
        QCOMPARE(lines.at(3).at(0).toString(), QStringLiteral("qz_d&\u00e9\u20ac"));
        QCOMPARE(lines.at(4).at(0).toString(), QStringLiteral("qz_e&after"));
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.at(0).at(0).value<qsizetype>(), huge.size() + 2);
        // A dropped line does not end the connection.
        QCOMPARE(socket.state(), WSocketQZ::State::Connected);
    }

    void a_long_line_under_the_limit_arrives_whole()
    {
        test::FakeServer server;
        WSocketQZ socket;
        QSignalSpy lines(&socket, &WSocketQZ::line_received);
        socket.connect_to_server(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(server.wait_for_client());
        // At 200005 characters this line is under kLineLimit, so it is delivered whole, not
        // dropped.
        const QString line = QStringLiteral("qz_x&") + QString(200000, u'y');
        server.send_line(line);
        QTRY_COMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).at(0).toString(), line);
    }

    void lines_keep_coming_while_a_handler_holds_a_box_open()
    {
        // A handler that opens a modal box runs the box's loop until the
        // player closes it; lines from the same read and lines sent while the
        // box is open are handled inside that loop, in arrival order.
        test::FakeServer server;
        WSocketQZ socket;
        QStringList seen;
        QStringList seen_by_the_box;
        const QByteArray bulk(4 * 1024 * 1024, 'b');
        // Only the handler for qz_box&1 opens a nested loop. Inside it the handler sends the
        // over-long line and qz_after&3, and it quits once qz_after&3 arrives or after 5 seconds.
        connect(&socket, &WSocketQZ::line_received, this, [&](const QString &line) {
            seen << line;
            if (line != u"qz_box&1")
                return;
            QEventLoop box;
            QTimer::singleShot(5000, &box, &QEventLoop::quit);
            // The box is this connection's context, so the connection is removed when the box goes
            // out of scope.
            connect(&socket, &WSocketQZ::line_received, &box, [&](const QString &later) {
                if (later == u"qz_after&3")
                    box.quit();
            });
            server.send_raw(bulk + "\r\nqz_after&3\r\n"); // dropped over-long line, then one more
            box.exec();
            // This copy is taken after exec() returns. It matches expected only if qz_same_read&2
            // and qz_after&3 were both handled inside the box's loop.
            seen_by_the_box = seen;
        });
        socket.connect_to_server(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(server.wait_for_client());
        QTRY_COMPARE(socket.state(), WSocketQZ::State::Connected);
        server.send_raw("qz_before&0\r\nqz_box&1\r\nqz_same_read&2\r\n");
        const QStringList expected{"qz_before&0", "qz_box&1", "qz_same_read&2", "qz_after&3"};
        // The 8-second timeout leaves room for the box's 5-second fallback.
        QTRY_COMPARE_WITH_TIMEOUT(seen_by_the_box, expected, 8000);
        QCOMPARE(seen, expected);
    }

    void a_long_run_of_lines_lets_the_window_breathe()
    {
        // Lines that arrive together but take long to handle are handled over
        // several turns of the event loop, in order, so that the window
        // repaints and takes input between them.
        test::FakeServer server;
        WSocketQZ socket;
        int turns = 0;
        QTimer turn;
        // A zero-interval timer fires once per event-loop turn, so turns counts loop turns.
        connect(&turn, &QTimer::timeout, this, [&turns] { ++turns; });
        turn.start(0);
        QStringList seen;
        QList<int> turn_of_line;
        connect(&socket, &WSocketQZ::line_received, this, [&](const QString &line) {
            seen << line;
            turn_of_line << turns;
            QElapsedTimer busy;
            busy.start();
            // Each line busy-waits 3 ms without returning to the event loop, about 60 ms over all
            // 20 lines.
            while (busy.elapsed() < 3) {
            }
        });
        socket.connect_to_server(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(server.wait_for_client());
        QTRY_COMPARE(socket.state(), WSocketQZ::State::Connected);
        QByteArray run;
        QStringList expected;
        for (int i = 0; i < 20; ++i) {
            expected << QStringLiteral("qz_line&%1").arg(i);
            run += expected.last().toLatin1() + "\r\n";
        }
        server.send_raw(run);
        QTRY_COMPARE(seen.size(), 20);
        QCOMPARE(seen, expected);
        // If the last line has a later turn number than the first, the socket returned to the
        // event loop between lines of one write.
        QVERIFY2(turn_of_line.last() > turn_of_line.first(), "every line was handled in one turn");
    }

    void wait_pumping_waits_and_dispatches()
    {
        test::FakeServer server;
        WSocketQZ socket;
        QStringList seen;
        connect(&socket, &WSocketQZ::line_received, this, [&](const QString &l) { seen << l; });
        socket.connect_to_server(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(server.wait_for_client());
        // The response is sent 30 ms into a 150 ms wait. wait_pumping must dispatch it and still
        // not return before the full time.
        QTimer::singleShot(30, &server, [&] { server.send_line(QStringLiteral("qz_search_sn_responce&SN1")); });
        QElapsedTimer t;
        t.start();
        wait_pumping(150);
        QVERIFY2(t.elapsed() >= 150, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(seen, QStringList{"qz_search_sn_responce&SN1"});

        // Events that keep arriving do not end the wait early.
        QTimer noise;
        // A 5 ms timer keeps events flowing. The wait still lasts at least 100 ms, and the 1000 ms
        // bound catches a wait that overshoots.
        noise.start(5);
        t.restart();
        wait_pumping(100);
        QVERIFY(t.elapsed() >= 100);
        QVERIFY(t.elapsed() < 1000);
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
