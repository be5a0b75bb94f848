/*
 * Drives the client through a test harness to check how connection failures and other reports
 * reach the info window. Each case builds a ClientHarness, either starts it against a fake server
 * or a closed port or calls the core directly, then reads the report's lines and its fatal flag.
 * Clicking Ok is the only step that hides a report. It ends the program only when a fatal report
 * has been made, checked through the core's terminated state and the client's ended signal.
 */
#include "client_harness.h"

#include "ui/account/referral.h"
#include "ui/net/info_window.h"
#include "ui/session/login_dialog.h"
#include "ui/session/welcome_screen.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace dk;

namespace {

// Returns a local port with nothing listening on it, so a connection attempt there is refused.
quint16 closed_port()
{
    // The probe is destroyed on return, which closes its listener and frees the port again.
    QTcpServer probe;
    // Port 0 lets the system pick a free port.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestClientConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothing_listening_is_a_fatal_report_and_ok_ends_the_program()
    {
        test::ClientHarness::Options o;
        // Without the fake server, the client dials the port picked by closed_port and is refused.
        o.connect_to_fake_server = false;
        o.port = closed_port();
        test::ClientHarness h(o);
        h.start();
        Tf_info *info = h.windows().info;
        QTRY_VERIFY(info->isVisible());
        QVERIFY(info->fatal());
        const QStringList lines = info->memo_box->toPlainText().split(u'\n');
        // The report has five lines; only the first two and the fourth (the status link) are
        // checked here.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Connection failed, error #10061"));
        QCOMPARE(lines[1], QStringLiteral("Your Internet Connection or Our Server may be down."));
        QVERIFY(lines[3].contains(h.core().settings.server_status_url));
        // The start-up goes no further while the report waits for its "Ok".
        QTRY_VERIFY(!h.windows().welcome->isVisible());
        // The wait gives the start-up time to move on if it wrongly could, so the next checks can
        // show that it stayed put and that the report text did not change.
        QTest::qWait(200);
        QVERIFY(!h.windows().referral->isVisible());
        QVERIFY(!h.windows().login->isVisible());
        QCOMPARE(lines, info->memo_box->toPlainText().split(u'\n'));
        QVERIFY(!h.core().terminated());
        QList<int> exit_codes;
        // The listener is attached before the click because pressing Ok ends the program at once,
        // as the check right after the click shows.
        connect(&h.client(), &Client::ended, this, [&exit_codes](int code) { exit_codes << code; });
        QTest::mouseClick(info->btn_ok, Qt::LeftButton);
        QVERIFY(h.core().terminated());
        // Ended by a fatal report: the program's exit status says so.
        QCOMPARE(exit_codes, QList<int>{1});
    }

    void server_closing_the_line_is_a_fatal_report()
    {
        test::ClientHarness h;
        h.start();
        // The client must be connected first, otherwise dropping it would close nothing.
        QVERIFY(h.server.wait_for_client());
        h.server.drop_client();
        QTRY_VERIFY(h.windows().info->isVisible());
        QCOMPARE(h.windows().info->memo_box->toPlainText().split(u'\n').first(),
                 QStringLiteral("Disconnected, error #0"));
    }

    void a_non_fatal_report_after_a_fatal_one_still_ends_the_program()
    {
        test::ClientHarness h;
        // The fatal flag outlives the text: the later plain report replaces what is shown, yet Ok
        // still ends the program.
        h.core().report({QStringLiteral("Wrong Session. Please Contact Support.")}, true);
        h.core().report({QStringLiteral("Wrong password. Please try again.")}, false);
        QCOMPARE(h.windows().info->memo_box->toPlainText(), QStringLiteral("Wrong password. Please try again."));
        QTest::mouseClick(h.windows().info->btn_ok, Qt::LeftButton);
        QVERIFY(h.core().terminated());
    }

    void ok_closes_a_plain_report_and_alt_f4_is_swallowed()
    {
        test::ClientHarness h;
        Tf_info *info = h.windows().info;
        h.core().report({QStringLiteral("Too Many Users. Access Denied.")}, false);
        QVERIFY(info->isVisible());
        // Alt+F4, Escape and close() all leave the report on screen. Only Ok hides it, and a plain
        // report leaves the program running.
        QTest::keyClick(info, Qt::Key_F4, Qt::AltModifier);
        QTest::keyClick(info, Qt::Key_Escape);
        info->close();
        QVERIFY(info->isVisible());
        QTest::mouseClick(info->btn_ok, Qt::LeftButton);
        QVERIFY(!info->isVisible());
        QVERIFY(!h.core().terminated());
    }

    void a_request_before_the_connection_is_up_is_fatal()
    {
        test::ClientHarness h;
        // The harness was never started, so send fails, returns false and raises a fatal socket
        // report.
        QVERIFY(!h.core().send(QStringLiteral("qz_get_user_login_status&")));
        QCOMPARE(h.windows().info->memo_box->toPlainText(),
                 QStringLiteral("ESocketException: Socket is not connected (#10057 in Send)"));
        QVERIFY(h.windows().info->fatal());
    }
};

QTEST_MAIN(TestClientConnection)
#include "test_client_connection.moc"
