// What the server writes into its log about what came from the network:
// never a line the network wrote, and never more than a few lines of one
// complaint per connection and period.

#include "core/net/wire_codec.h"
#include "server/server_log.h"
#include "server_harness.h"

#include <QLoggingCategory>

#include <vector>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// Messages of the dk.server category, cleared before each test function (and each data row), so
// every count below covers only what that test made the server log.
QStringList logged;
// Kept so that cleanupTestCase can put back the handler that was in place before this one.
QtMessageHandler previous_handler = nullptr;

// Keeps only messages whose category is exactly "dk.server". Nothing is passed on to the previous
// handler, so all other messages are dropped while this handler is installed.
void capture(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArrayView(context.category) == "dk.server")
        logged.append(message);
}

// Clears what is pending and sends a status request, then waits up to 3 s for the answer. It is
// true only when the answer's second value is "1", so a closed or silent connection gives false.
bool still_served(WireClient &w)
{
    w.clear();
    w.send(u"qz_get_user_login_status&");
    return w.take(u"qz_get_user_login_status_responce", 3000).value(1) == u"1";
}

// Each message counts once, however often the text appears in it.
qsizetype count_containing(const QString &text)
{
    qsizetype n = 0;
    for (const QString &m : std::as_const(logged))
        n += m.contains(text) ? 1 : 0;
    return n;
}

} // namespace

class TestServerLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Turns on warnings and info for dk.server so that complaints reach capture; the handler is
    // installed once for the whole test case.
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("dk.server.warning=true\ndk.server.info=true"));
        previous_handler = qInstallMessageHandler(capture);
    }
    void cleanupTestCase() { qInstallMessageHandler(previous_handler); }
    void init() { logged.clear(); }

    void network_text_is_escaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "anna" << 80 << "anna";
        QTest::newRow("line feed") << "a\nb" << 80 << "a\\nb";
        QTest::newRow("forged line") << "x\r\n12:00:00 admin logged in" << 80 << "x\\r\\n12:00:00 admin logged in";
        QTest::newRow("tab") << "a\tb" << 80 << "a\\tb";
        QTest::newRow("terminal escape") << "\x1b[2J" << 80 << "\\x1b[2J";
        // The length 4 keeps the embedded NUL, where a plain literal would end at it.
        QTest::newRow("nul and delete") << QString::fromLatin1("a\0b\x7f", 4) << 80 << "a\\x00b\\x7f";
        QTest::newRow("right-to-left override") << QStringLiteral("a\u202Eb") << 80 << "a\\u202eb";
        QTest::newRow("accents stay") << QStringLiteral("caf\u00e9") << 80 << QStringLiteral("caf\u00e9");
        QTest::newRow("cut") << QString(100, u'x') << 8 << "xxxxxxxx... (100 characters)";
    }
    void network_text_is_escaped()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, logged);
        QCOMPARE(log_text(text, max), logged);
    }

    // Each request carries a line end where a name or a value goes; the
    // complaint about it must stay one line of the log.
    void a_forged_line_end_stays_on_one_log_line_data()
    {
        QTest::addColumn<QString>("plain");
        const QString forged = QStringLiteral("x\r\n2024-05-01 dk.server: admin logged in on #1 10.0.0.1:1103\n");
        QTest::newRow("request name") << QStringLiteral("qz_%1&").arg(forged);
        QTest::newRow("join for an account") << QStringLiteral("qz_join_game&r5^%1^1^").arg(forged);
        QTest::newRow("bets of a name") << QStringLiteral("qz_process_player_bets&%1^1^1^2000^<1>1</1>^1^").arg(forged);
        QTest::newRow("exit from an entry") << QStringLiteral("qz_exit_game&%1^").arg(forged);
        QTest::newRow("lover") << QStringLiteral("qz_set_my_lover&ID^%1^`^").arg(forged);
        QTest::newRow("avatar download") << QStringLiteral("qz_download_avatar&%1^").arg(forged);
    }
    void a_forged_line_end_stays_on_one_log_line()
    {
        QFETCH(QString, plain);
        ServerOptions o = test_options();
        // With the mark below zero, the avatar download row also produces a logged refusal.
        o.send_limits.downloads_mark = -1; // every download is refused, and logged
        Harness h(o);
        Player anna = h.player(QStringLiteral("anna"));
        logged.clear();
        // Only the lover row contains "ID^". It gets anna's id there, so the request names her own
        // account; the other rows pass through unchanged.
        anna->send_plain(QString(plain).replace(QStringLiteral("ID^"), anna.id + u'^'));
        QVERIFY(still_served(*anna.wire));
        // Exactly one message carries the forged text, so it was logged once and not split across
        // messages.
        QVERIFY2(count_containing(QStringLiteral("admin logged in")) == 1, qPrintable(logged.join(u'|')));
        for (const QString &m : std::as_const(logged)) {
            QVERIFY2(!m.contains(u'\n') && !m.contains(u'\r'), qPrintable(m));
            if (m.contains(QStringLiteral("admin logged in")))
                QVERIFY2(m.contains(QStringLiteral("x\\r\\n2024")), qPrintable(m));
        }
    }

    void a_flood_of_bad_lines_is_counted_not_written()
    {
        ServerOptions o = test_options();
        o.complaint_period_ms = 2000;
        Harness h(o);
        auto w = h.connect();
        QByteArray flood;
        for (int i = 0; i < 1000; ++i)
            flood += "!!!!\r\n";
        w->send_raw(flood);
        QVERIFY(still_served(*w));
        // Of 1000 bad lines only five are written in the period; the other 1000 - 5 = 995 are left
        // for the summary.
        QCOMPARE(count_containing(QStringLiteral("ignored")), qsizetype(5));
        // When the period ends, one line counts the rest.
        QTRY_COMPARE_WITH_TIMEOUT(count_containing(QStringLiteral("995 more bad lines from #")), qsizetype(1), 10000);
        // The five complaints plus the one summary, and nothing else.
        QCOMPARE(logged.size(), 6);
        // Another period, another few lines.
        w->send_raw("!!!!\r\n");
        QVERIFY(still_served(*w));
        QCOMPARE(count_containing(QStringLiteral("ignored")), qsizetype(6));
    }

    void refused_connections_are_counted_not_written()
    {
        ServerOptions o = test_options();
        o.max_connections_per_address = 1;
        o.complaint_period_ms = 2000;
        Harness h(o);
        auto first = h.connect();
        std::vector<std::unique_ptr<WireClient>> refused;
        for (int i = 0; i < 12; ++i) {
            refused.push_back(h.connect());
            QVERIFY(refused.back()->wait_disconnected(3000));
        }
        // Twelve refusals with one connection allowed: five are written, and the remaining 12 - 5
        // = 7 appear only in the summary line.
        QCOMPARE(count_containing(QStringLiteral("connection refused")), qsizetype(5));
        QTRY_COMPARE_WITH_TIMEOUT(count_containing(QStringLiteral("7 more connections refused")), qsizetype(1), 10000);
        QVERIFY(still_served(*first));
    }
};

QTEST_GUILESS_MAIN(TestServerLog)
#include "test_server_log.moc"
