/*
 * Checks how the lobby client handles the server's presence broadcasts, the forced-logout window
 * and exiting. Each test builds a ClientHarness, pushes raw lines through its fake server and
 * reads the results from the status bar panel, the system log, the game state and the requests the
 * server recorded. make_playing must run before any broadcast that should take effect, because
 * login and logout counts are held back until the game data is marked loaded. log_lines turns the
 * system log document into one string per line, so order and trimming can be compared directly.
 */
#include "client_harness.h"

#include "ui/session/forced_logout.h"
#include "ui/session/main_window.h"
#include "ui/widgets/status_panels.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

using namespace dk;

namespace {

// Builds a login or logout broadcast: the prefix, the name count, a payload with each name wrapped
// in 1-based {i}…~extra{/i} tags, then the users field. For example, login_events({"anna"}, "3")
// gives "qz_broadcast_login_events&1&{1}anna~extra{/1}&3". An empty name list is sent with a
// single backtick as the payload and a count of 0.
QString login_events(const QStringList &names, const QString &users, bool login = true)
{
    QString payload;
    for (qsizetype i = 0; i < names.size(); ++i)
        payload += QStringLiteral("{%1}%2~extra{/%1}").arg(i + 1).arg(names[i]);
    return (login ? QStringLiteral("qz_broadcast_login_events&") : QStringLiteral("qz_broadcast_logout_events&")) +
           QString::number(names.size()) + u'&' + (payload.isEmpty() ? QStringLiteral("`") : payload) + u'&' + users;
}

// A client that is logged in and has its game data, so gated lines pass.
void make_playing(test::ClientHarness &h)
{
    // Connects without logging in, marks the session as logged in, then marks the game data as
    // loaded, so the dispatcher passes lines that wait for that data.
    QVERIFY(h.connect_only());
    h.pretend_logged_in();
    h.core().dispatcher.set_game_data_loaded();
}

// Reads the log through its QTextDocument, one entry per text block, so each logged line is one
// list item and no wrapped text is joined.
QStringList log_lines(test::ClientHarness &h)
{
    QStringList out;
    const QTextDocument *doc = h.windows().main->system_log->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

} // namespace

class TestPresenceLogout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Before any broadcast the users panel shows "-". Three names in one broadcast give three log
    // lines, each name in single quotes with any inner quote doubled ("o'neil" becomes 'o''neil').
    // The contentsChange counter shows that the whole broadcast reached the document as one edit.
    void login_and_logout_broadcasts_write_the_system_log()
    {
        test::ClientHarness h;
        make_playing(h);
        Tf_main *main = h.windows().main;
        QCOMPARE(main->sb_main->panel(2), QStringLiteral("Users: -"));
        int repaints = 0;
        connect(main->system_log->document(), &QTextDocument::contentsChange, this, [&] { ++repaints; });
        h.server.send_line(login_events({"anna", "o'neil", "bob"}, "17"));
        QTRY_COMPARE(main->sb_main->panel(2), QStringLiteral("Users: 17"));
        QCOMPARE(log_lines(h), (QStringList{"'anna' Login", "'o''neil' Login", "'bob' Login"}));
        // One batch per broadcast.
        QCOMPARE(repaints, 1);
        QCOMPARE(h.core().game.users_online, 17);

        // A logout broadcast with no names still moves the user count, here to 16.
        h.server.send_line(login_events({}, "16", false));
        QTRY_COMPARE(main->sb_main->panel(2), QStringLiteral("Users: 16"));
        h.server.send_line(login_events({"bob"}, "15", false));
        QTRY_COMPARE(main->sb_main->panel(2), QStringLiteral("Users: 15"));
        QCOMPARE(log_lines(h).last(), QStringLiteral("'bob' Logout"));

        // Blanks before a field are dropped as the general splitter drops
        // them: " 5" users is 5, and the line is not lost.
        h.server.send_line(QStringLiteral("qz_broadcast_login_events& 1&{1}cy~extra{/1}& 5"));
        // The count field " 5" is read as 5, and the name in the same line is still logged.
        QTRY_COMPARE(main->sb_main->panel(2), QStringLiteral("Users: 5"));
        QCOMPARE(log_lines(h).last(), QStringLiteral("'cy' Login"));
        QCOMPARE(h.core().game.users_online, 5);
    }

    // Game data is never marked loaded here. The new-player line is logged at once, and once it
    // shows up the users panel is still "-", so the earlier login broadcast has not been applied.
    void broadcasts_wait_for_the_game_data()
    {
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        h.server.send_line(login_events({"anna"}, "3"));
        h.server.send_line(QStringLiteral("qz_broadcast_new_player_event&kim&anna"));
        QTRY_COMPARE(log_lines(h).last(), QStringLiteral("'kim' is in LOVE with 'anna'"));
        QCOMPARE(h.windows().main->sb_main->panel(2), QStringLiteral("Users: -"));
    }

    // 125 + 125 = 250 names are sent over two broadcasts. Only 200 lines stay, so the oldest 50
    // are dropped and the log starts at p51 (250 − 200 + 1) and ends at p250.
    void the_system_log_keeps_the_last_200_lines()
    {
        test::ClientHarness h;
        make_playing(h);
        QStringList first, second;
        for (int i = 1; i <= 125; ++i)
            first << QStringLiteral("p%1").arg(i);
        for (int i = 126; i <= 250; ++i)
            second << QStringLiteral("p%1").arg(i);
        h.server.send_line(login_events(first, "1"));
        h.server.send_line(login_events(second, "2"));
        QTRY_COMPARE(h.windows().main->sb_main->panel(2), QStringLiteral("Users: 2"));
        const QStringList lines = log_lines(h);
        QCOMPARE(lines.size(), 200);
        QCOMPARE(lines.first(), QStringLiteral("'p51' Login"));
        QCOMPARE(lines.last(), QStringLiteral("'p250' Login"));
    }

    // Malformed login broadcasts: the count field is missing, the count is not a number, the users
    // field is not a number, or the count is 2147483647 while only one name entry follows.
    void broken_broadcasts_change_nothing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("no count") << "qz_broadcast_login_events";
        QTest::newRow("count not a number") << "qz_broadcast_login_events&x&{1}a{/1}&3";
        QTest::newRow("users not a number") << "qz_broadcast_login_events&1&{1}a{/1}&many";
        QTest::newRow("huge count") << "qz_broadcast_login_events&2147483647&{1}a{/1}";
    }
    // The valid marker broadcast after the broken one proves the broken line did not block later
    // lines. It also proves the broken line set no user count and added no log line, because the
    // log holds only the marker.
    void broken_broadcasts_change_nothing()
    {
        QFETCH(QString, line);
        test::ClientHarness h;
        make_playing(h);
        h.server.send_line(line);
        h.server.send_line(login_events({"marker"}, "9"));
        QTRY_COMPARE(h.windows().main->sb_main->panel(2), QStringLiteral("Users: 9"));
        QCOMPARE(log_lines(h), QStringList{"'marker' Login"});
    }

    // Both new-player lines emit dashboard_changed and are logged. Only the second, naming anna,
    // adds one referral (4 to 5) and one fan (2 to 3); the first leaves the totals as they were.
    void a_new_player_choosing_me_adds_a_referral_and_a_fan()
    {
        test::ClientHarness h;
        make_playing(h);
        h.core().game.dashboard.total_referrals = 4;
        h.core().game.dashboard.total_fans = 2;
        int changes = 0;
        connect(&h.core().game, &GameState::dashboard_changed, this, [&] { ++changes; });
        h.server.send_line(QStringLiteral("qz_broadcast_new_player_event&kim&bob"));
        QTRY_COMPARE(changes, 1);
        QCOMPARE(h.core().game.dashboard.total_referrals, 4);
        h.server.send_line(QStringLiteral("qz_broadcast_new_player_event&lee&anna"));
        QTRY_COMPARE(changes, 2);
        QCOMPARE(h.core().game.dashboard.total_referrals, 5);
        QCOMPARE(h.core().game.dashboard.total_fans, 3);
        QCOMPARE(log_lines(h), (QStringList{"'kim' is in LOVE with 'bob'", "'lee' is in LOVE with 'anna'"}));
    }

    // With forced_logout_seconds set to 5, the gauge spans 5 and the timer fires five times,
    // showing 4 down to 0 seconds left. After that the client terminates and sends the logout
    // request. Hiding the window with the auto-close button does not stop the count-down.
    void the_forced_logout_counts_down_and_logs_out()
    {
        test::ClientHarness h;
        make_playing(h);
        h.core().game.forced_logout_seconds = 5;
        Tf_forced_logout *w = h.windows().forced_logout;
        QStringList labels;
        connect(w->app_auto_close_timer, &QTimer::timeout, this, [&] { labels << w->lbl_forced_logout_info->text(); });
        h.server.send_line(QStringLiteral("qz_force_all_players_logout&"));
        QTRY_VERIFY(w->isVisible());
        QCOMPARE(w->forced_logout_gauge->maximum(), 5);
        QCOMPARE(w->game_log_r0->toPlainText().split(u'\n').first(), QStringLiteral("Attention: Forced Logout"));
        QCOMPARE(w->game_log_r0->toPlainText().split(u'\n').last(), QStringLiteral("ORVANTA"));
        // The player may leave the window and keep playing meanwhile.
        QTest::mouseClick(w->btn_exit_on_auto_close, Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QVERIFY(w->app_auto_close_timer->isActive());
        QTRY_VERIFY(h.core().terminated());
        QCOMPARE(labels.first(), QStringLiteral("The application will automatically close after 4 seconds"));
        QCOMPARE(labels.last(), QStringLiteral("The application will automatically close after 0 seconds"));
        QCOMPARE(labels.size(), 5);
        QTRY_VERIFY(h.server.requests().contains(QStringLiteral("qz_user_logout&8812^")));
    }

    // "Check server status" hands server_status_url to the desktop's url handler. "Exit now"
    // terminates at once, and even after a short wait no qz_user_logout request has reached the
    // server.
    void exit_now_ends_without_a_logout_and_the_status_page_opens()
    {
        test::ClientHarness h;
        make_playing(h);
        h.core().game.server_status_url = QStringLiteral("https://status.example/");
        h.core().game.forced_logout_seconds = 30;
        Tf_forced_logout *w = h.windows().forced_logout;
        h.server.send_line(QStringLiteral("qz_force_all_players_logout&whatever"));
        QTRY_VERIFY(w->isVisible());
        QTest::mouseClick(w->btn_check_server_staus, Qt::LeftButton);
        QCOMPARE(h.desktop.texts(QStringLiteral("url")), QStringList{"https://status.example/"});
        QTest::mouseClick(w->btn_exit_now, Qt::LeftButton);
        QVERIFY(h.core().terminated());
        QTest::qWait(30);
        QVERIFY(h.server.requests_starting_with(QStringLiteral("qz_user_logout&")).isEmpty());
    }

    // The first close is answered "no" and does not end the client. While joined_room names a
    // room, the exit button only informs the player. Once joined_room is set back to a backtick,
    // close ends the client with code 0. By then the confirm question has been asked three times,
    // and exactly one logout request is sent.
    void exit_asks_refuses_during_a_game_and_logs_out()
    {
        test::ClientHarness h;
        make_playing(h);
        Tf_main *main = h.windows().main;
        main->setEnabled(true);
        main->show();
        h.desktop.answers.enqueue(false);
        main->close();
        QVERIFY(!h.core().terminated());
        h.core().game.joined_room = QStringLiteral("r25");
        QTest::mouseClick(main->tbtn_exit, Qt::LeftButton);
        QCOMPARE(h.desktop.texts(QStringLiteral("inform")), QStringList{"There is an active game. Please exit!"});
        QVERIFY(!h.core().terminated());
        h.core().game.joined_room = QStringLiteral("`");
        QList<int> exit_codes;
        connect(&h.client(), &Client::ended, this, [&exit_codes](int code) { exit_codes << code; });
        main->close();
        QCOMPARE(exit_codes, QList<int>{0}); // an ordinary exit
        QCOMPARE(h.desktop.texts(QStringLiteral("confirm")),
                 QStringList(3, QStringLiteral("Are you sure you want to exit the app?")));
        QVERIFY(h.core().terminated());
        QTRY_VERIFY(h.server.requests().contains(QStringLiteral("qz_user_logout&8812^")));
        QCOMPARE(h.server.requests_starting_with(QStringLiteral("qz_user_logout&")).size(), 1);
    }
};

QTEST_MAIN(TestPresenceLogout)
#include "test_presence_logout.moc"
