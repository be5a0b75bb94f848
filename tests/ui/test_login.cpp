/*
 * Tests the client's login flow against the scripted server of test::ClientHarness. Each test
 * starts a client, either with a serial number in its settings file through start_to_login or only
 * connected through connect_only. It then installs canned responses or sends lines itself, and
 * reads the widgets and SessionState. login_line builds a user-login response whose fields are
 * fixed apart from the code, the admin flag and the lover, so each test varies just those.
 * Responses set with server.respond must be in place before the click that sends the matching
 * request, and timers run on the harness clock unless a test asks for real time.
 */
#include "client_harness.h"

#include "core/account/avatar_codec.h"
#include "ui/account/my_account.h"
#include "ui/account/password_reset.h"
#include "ui/account/rule_edit.h"
#include "ui/cashier/cashier.h"
#include "ui/net/info_window.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/status_panels.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace dk;

namespace {

// The serial number written to the settings file; requests and messages must carry it verbatim.
const QString kSn = QStringLiteral("SN-1234-ABCD");

// Fifteen fields counting the command: code, player id 8812, name anna, lover, a fixed field, then
// 7, 12 and 3 (read back as total_fans, total_referrals and fun_room_credit), the balances 250.5,
// 10.75 and 3.5, email, note and the admin flag. A "`" lover ends as an empty my_lover.
QString login_line(const QString &code, const QString &admin = QStringLiteral("0"),
                   const QString &lover = QStringLiteral("`"))
{
    return QStringLiteral("qz_user_login_responce&") + code + QStringLiteral("&8812&anna&") + lover +
           QStringLiteral("&0123456789ABCDEF0123456789ABCDEF&7&12&3&250.5&10.75&3.5&anna@example.org&likes red&") + admin;
}

// Starts a client whose settings file holds a serial number and waits for
// the login dialog.
bool start_to_login(test::ClientHarness &h)
{
    h.write_settings_serial(kSn);
    h.start();
    // Returns false if the dialog is not visible within 5000 ms, which the callers turn into a
    // failure.
    return QTest::qWaitFor([&h] { return h.windows().login->isVisible(); }, 5000);
}

QStringList info_lines(test::ClientHarness &h)
{
    // One entry per line of the info window's memo, so a blank line in the message appears as an
    // empty string.
    return h.windows().info->memo_box->toPlainText().split(u'\n');
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_wait_of_no_seconds_still_waits_a_second_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-3";
    }
    void a_wait_of_no_seconds_still_waits_a_second()
    {
        QFETCH(QString, seconds);
        test::ClientHarness h;
        QVERIFY(start_to_login(h));
        int asked = 0;
        // Every status request is answered with code 0 and the row's seconds, so the client keeps
        // being told to wait.
        h.server.respond(QStringLiteral("qz_get_user_login_status&"), [&asked, seconds](const QString &) {
            ++asked;
            return QStringList{QStringLiteral("qz_get_user_login_status_responce&0&") + seconds};
        });
        Tf_login *login = h.windows().login;
        login->e_password->setText(QStringLiteral("pass"));
        QTest::mouseClick(login->btn_login, Qt::LeftButton);
        // QTRY because the checker is started by the server's answer, not by the click itself.
        QTRY_VERIFY(login->user_login_checker->isActive());
        // One second on the harness clock; the checker must not run faster than that, even for a
        // wait of 0 or -3.
        const int second = h.core().settings.interval(1000);
        QVERIFY(login->user_login_checker->interval() >= second);
        // Five seconds of waiting ask about five times, not thousands. (A slow
        // build may wait longer than asked: count the seconds that passed.)
        QElapsedTimer waited;
        waited.start();
        // The count restarts here so that requests made before the timer started are not counted.
        asked = 0;
        QTest::qWait(5 * second);
        // Elapsed harness seconds; the +3 margin covers a request already in flight when counting
        // started. For example, 7 requests in 5 seconds pass and 50 do not.
        const qint64 seconds_waited = waited.elapsed() / second;
        QVERIFY2(asked <= seconds_waited + 3, qPrintable(QStringLiteral("%1 in %2").arg(asked).arg(seconds_waited)));
    }

    void a_stored_serial_number_skips_the_search_and_a_wait_counts_down()
    {
        test::ClientHarness h;
        QVERIFY(start_to_login(h));
        // With a serial number in the settings file, no serial search request is sent before the
        // dialog shows.
        QVERIFY(h.server.requests_starting_with(QStringLiteral("qz_search_sn&")).isEmpty());
        Tf_login *login = h.windows().login;
        QCOMPARE(login->lbl_SN_value->text(), kSn);

        int asked = 0;
        // The first status answer asks for a 5-second wait; every later one allows the login.
        h.server.respond(QStringLiteral("qz_get_user_login_status&"), [&asked](const QString &) {
            return QStringList{++asked == 1 ? QStringLiteral("qz_get_user_login_status_responce&0&5")
                                            : QStringLiteral("qz_get_user_login_status_responce&1")};
        });
        h.server.respond(QStringLiteral("qz_user_login&"), QStringList{login_line(QStringLiteral("0"))});
        QStringList captions;
        // Records the button's caption at each tick of the login timer, which counts the wait down
        // on the button.
        connect(login->user_login_timer, &QTimer::timeout, this, [&] { captions << login->btn_login->text(); });

        // ^ and & are the separators in the protocol lines, so the password field drops them:
        // "pa^ss&" becomes "pass".
        QTest::keyClicks(login->e_password, QStringLiteral("pa^ss&"));
        QCOMPARE(login->e_password->text(), QStringLiteral("pass"));
        QTest::mouseClick(login->btn_login, Qt::LeftButton);
        QVERIFY(!login->btn_login->isEnabled());
        // Logged in without another click once the wait is over.
        QTRY_VERIFY(h.windows().main->isEnabled());
        // One status request before the wait and one after it, without a second click.
        QCOMPARE(asked, 2);
        QTRY_VERIFY(captions.size() >= 6);
        // Five ticks count down from the answer's 5, then the caption returns to "LOG IN".
        QCOMPARE(captions.mid(0, 6), (QStringList{"5", "4", "3", "2", "1", "LOG IN"}));
        // The login request carries the serial, md5_digest of the typed password and further
        // ^-separated fields supplied by the harness.
        QCOMPARE(h.server.requests_starting_with(QStringLiteral("qz_user_login&")).value(0),
                 QStringLiteral("qz_user_login&") + kSn + u'^' + md5_digest("pass") +
                     QStringLiteral("^BIOS-0001^DISK-0001^1^"));
    }

    void a_login_fills_the_session_and_the_toolbar_data()
    {
        QTest::addColumn<QString>("admin");
        QTest::addColumn<bool>("admin_shown");
        // The admin flag is read as true for both "1" and "TRUE".
        QTest::newRow("player") << "0" << false;
        QTest::newRow("administrator") << "1" << true;
        QTest::newRow("administrator in words") << "TRUE" << true;
    }
    void a_login_fills_the_session_and_the_toolbar()
    {
        QFETCH(QString, admin);
        QFETCH(bool, admin_shown);
        test::ClientHarness h;
        QVERIFY(start_to_login(h));
        h.server.respond(QStringLiteral("qz_get_user_login_status&"),
                         QStringList{QStringLiteral("qz_get_user_login_status_responce&1")});
        h.server.respond(QStringLiteral("qz_user_login&"),
                         QStringList{login_line(QStringLiteral("0"), admin, QStringLiteral("bob"))});
        int dashboard_signals = 0;
        // Counted to show that a login emits dashboard_changed exactly once, not once per counter.
        connect(&h.core().game, &GameState::dashboard_changed, this, [&] { ++dashboard_signals; });
        Tf_login *login = h.windows().login;
        QTest::keyClicks(login->e_password, QStringLiteral("pw"));
        QTest::mouseClick(login->btn_login, Qt::LeftButton);
        Tf_main *main = h.windows().main;
        QTRY_VERIFY(main->isEnabled());
        // The admin button and separator 7 follow the flag; separator 8 and the roulette-table
        // button stay hidden either way.
        QCOMPARE(main->tool_visible(main->tbtn_admin), admin_shown);
        QCOMPARE(main->separators[7]->isVisible(), admin_shown);
        QVERIFY(!main->separators[8]->isVisible());
        QVERIFY(!main->tool_visible(main->tbtn_activate_roulette_table));

        const SessionState &s = h.core().session;
        QCOMPARE(s.my_player_id, QStringLiteral("8812"));
        QCOMPARE(s.my_player_name, QStringLiteral("anna"));
        QCOMPARE(s.my_lover, QStringLiteral("bob"));
        QCOMPARE(s.my_email, QStringLiteral("anna@example.org"));
        QCOMPARE(s.fun_room_credit, 3);
        QCOMPARE(s.withdrawable_balance(), 14);
        QCOMPARE(s.account_mode, QStringLiteral("update"));
        const DashboardCounters &d = h.core().game.dashboard;
        QCOMPARE(d.total_fans, 7);
        QCOMPARE(d.total_referrals, 12);
        QCOMPARE(dashboard_signals, 1);

        Tf_my_account *account = h.windows().my_account;
        QCOMPARE(account->lbl_SN_value->text(), kSn);
        QCOMPARE(account->e_player_name->text(), QStringLiteral("anna"));
        QVERIFY(!account->e_player_name->isEnabled());
        // The password typed in the login dialog is copied into both password fields of the
        // account window.
        QCOMPARE(account->e_password->text(), QStringLiteral("pw"));
        QCOMPARE(account->e_retype_password->text(), QStringLiteral("pw"));
        QCOMPARE(account->memo_note->toPlainText(), QStringLiteral("likes red"));
        QCOMPARE(account->lbl_my_lover->text(), QStringLiteral("bob"));

        Tf_cashier *cashier = h.windows().cashier;
        // The panels keep the balances as sent ("250.5", "10.75"), while the withdrawable balance
        // shows the whole number 14.
        QCOMPARE(cashier->sb_account_balances->panel(0), QStringLiteral("Deposits Balance: 250.5"));
        QCOMPARE(cashier->sb_account_balances->panel(1), QStringLiteral("Winnings Balance: 10.75"));
        QCOMPARE(cashier->sb_account_balances->panel(2), QStringLiteral("Referrals Balance: 3.5"));
        QCOMPARE(cashier->sb_account_balances->panel(3), QStringLiteral("Withdrawable Balance: 14"));
        QCOMPARE(cashier->lbl_withdrawable_balance->text(), QStringLiteral("Withdrawable Balance: 14 tokens"));

        // Neither the lover's nor the own avatar is cached: both are asked for.
        QTRY_COMPARE(h.server.requests_starting_with(QStringLiteral("qz_download_avatar&")),
                     (QStringList{"qz_download_avatar&bob^", "qz_download_avatar&anna^"}));
    }

    void a_missing_lover_shows_not_set()
    {
        test::ClientHarness h;
        // connect_only skips the login dialog; the login line is then pushed by the server
        // unasked.
        QVERIFY(h.connect_only());
        h.server.send_line(login_line(QStringLiteral("0")));
        QTRY_VERIFY(h.core().session.logged_in);
        QCOMPARE(h.windows().my_account->lbl_my_lover->text(), QStringLiteral("Not Set"));
        QVERIFY(h.core().session.my_lover.isEmpty());
    }

    void the_own_avatar_is_loaded_or_fetched_and_shown_after_a_second()
    {
        // The picture must arrive while the second runs: on the real clock,
        // so that a busy machine cannot let the second pass first.
        test::ClientHarness::Options real_clock;
        real_clock.time_scale = 1.0;
        test::ClientHarness h(real_clock);
        QVERIFY(h.connect_only());
        h.server.send_line(login_line(QStringLiteral("0")));
        QTRY_VERIFY(h.core().session.logged_in);
        Tf_main *main = h.windows().main;
        // No avatar file exists yet, so the login starts the own-avatar download timer.
        QVERIFY(main->download_my_avatar_timer->isActive());
        // The picture arrives while the timer runs.
        QFile picture(h.home() + QStringLiteral("dla.jpg"));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        // dla.jpg from the harness home is sent as anna's picture, encoded by encode_avatar_text
        // inside the response's tags.
        h.server.send_line(QStringLiteral("qz_download_avatar_responce&<player_name>anna</player_name><avatar>") +
                           encode_avatar_text(picture.readAll()) + QStringLiteral("</avatar>"));
        // The picture is saved under avatars/ by player name; then the timer stops and the account
        // window shows that file.
        QTRY_VERIFY(QFileInfo::exists(h.home() + QStringLiteral("avatars/anna.jpg")));
        QTRY_VERIFY(!main->download_my_avatar_timer->isActive());
        QTRY_COMPARE(h.windows().my_account->img_my_avatar->file(), h.home() + QStringLiteral("avatars/anna.jpg"));
        QVERIFY(!h.windows().my_account->img_my_avatar->picture().isNull());
    }

    void a_corrupt_own_avatar_shows_the_default_picture()
    {
        test::ClientHarness h;
        // A file at anna's avatar path whose content is not a picture.
        QFile broken(h.home() + QStringLiteral("avatars/anna.jpg"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\xff\xd8\xff\xe0 this is no picture");
        broken.close();
        QVERIFY(h.connect_only());
        h.server.send_line(login_line(QStringLiteral("0")));
        QTRY_VERIFY(h.core().session.logged_in);
        // The file exists, so nothing is asked for; the picture falls back.
        QVERIFY(!h.windows().main->download_my_avatar_timer->isActive());
        // The avatar widget falls back to dpa.jpg from the home folder, and that picture loads.
        QCOMPARE(h.windows().my_account->img_my_avatar->file(), h.home() + QStringLiteral("dpa.jpg"));
        QVERIFY(!h.windows().my_account->img_my_avatar->picture().isNull());
    }

    void wrong_password_and_too_many_users_let_the_player_try_again()
    {
        test::ClientHarness h;
        QVERIFY(start_to_login(h));
        Tf_login *login = h.windows().login;
        QVERIFY(!login->lbl_password_reset_info->isVisible());
        h.server.respond(QStringLiteral("qz_get_user_login_status&"),
                         QStringList{QStringLiteral("qz_get_user_login_status_responce&1")});
        // Code 4 refuses the login without ending the client: the button is enabled again and the
        // reset link stays hidden.
        h.server.respond(QStringLiteral("qz_user_login&"), QStringList{login_line(QStringLiteral("4"))});
        QTest::keyClicks(login->e_password, QStringLiteral("pw"));
        QTest::mouseClick(login->btn_login, Qt::LeftButton);
        QTRY_VERIFY(login->btn_login->isEnabled());
        QCOMPARE(info_lines(h), QStringList{"Too Many Users. Access Denied."});
        QVERIFY(!h.windows().info->fatal());
        QVERIFY(!login->lbl_password_reset_info->isVisible());

        // Code 3 is a wrong password: the reset link appears and the typed password is selected
        // for retyping.
        h.server.respond(QStringLiteral("qz_user_login&"), QStringList{login_line(QStringLiteral("3"))});
        QTest::mouseClick(login->btn_login, Qt::LeftButton);
        QTRY_VERIFY(login->lbl_password_reset_info->isVisible());
        QVERIFY(login->btn_login->isEnabled());
        QCOMPARE(login->e_password->selectedText(), QStringLiteral("pw"));
        QCOMPARE(info_lines(h), QStringList{"Wrong password. Please try again."});
        QCOMPARE(login->lbl_password_reset_info->text(), QStringLiteral("Forgot your password? Click here to reset it."));
        QVERIFY(!h.windows().main->isEnabled());

        // The reset link opens the reset dialog; a reset fills the password.
        h.windows().info->hide();
        QTest::mouseClick(login->lbl_password_reset_info, Qt::LeftButton);
        Tf_password_reset *reset = h.windows().password_reset;
        QVERIFY(reset->isVisible());
        QCOMPARE(reset->windowTitle(), QStringLiteral("Password Reset | Enter your player name or email to reset password."));
        h.server.respond(QStringLiteral("qz_reset_password&"),
                         QStringList{QStringLiteral("qz_reset_password_responce&1&n3wpass")});
        QTest::keyClicks(reset->e_email, QStringLiteral("anna@example.org"));
        QTest::mouseClick(reset->btn_reset_password, Qt::LeftButton);
        // The reset request carries the serial, "`" for the empty player-name field and the typed
        // email.
        QCOMPARE(h.server.wait_for_request(QStringLiteral("qz_reset_password&")),
                 QStringLiteral("qz_reset_password&") + kSn + QStringLiteral("^`^anna@example.org^"));
        QTRY_VERIFY(!reset->isVisible());
        // The password from the response replaces the old one in the login field, selected, and
        // the link turns into a disabled notice.
        QCOMPARE(login->e_password->text(), QStringLiteral("n3wpass"));
        QCOMPARE(login->e_password->selectedText(), QStringLiteral("n3wpass"));
        QCOMPARE(login->lbl_password_reset_info->text(), QStringLiteral("Password reset successful. Click to Log In."));
        QVERIFY(!login->lbl_password_reset_info->isEnabled());
    }

    void an_unknown_or_taken_serial_number_deletes_the_settings_and_ends_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("deletable");
        QTest::addColumn<QStringList>("expected");
        // The messages depend on the code: code 1 says the serial does not exist and code 2 that
        // it is taken. A settings file that cannot be deleted adds a line asking to delete it by
        // hand, and empty strings are the blank lines between parts.
        const QString deleted = QStringLiteral("The configuration file containing your APP SERIAL NUMBER was deleted automatically.");
        const QString kept = QStringLiteral("The configuration file containing your APP SERIAL NUMBER can not be deleted automatically.");
        const QString close = QStringLiteral("The Application will close now.");
        const QString again = QStringLiteral("After please start it again and create a new account.");
        const QString taken = QStringLiteral("This APP SERIAL NUMBER [SN:") + kSn + QStringLiteral("] is already used by Another account.");
        QTest::newRow("1 deleted") << "1" << true
                                   << QStringList{QStringLiteral("Your APP Serial Number [SN:") + kSn +
                                                      QStringLiteral("] does not exist on Server."),
                                                  "", deleted, "", close, "", again};
        QTest::newRow("1 kept") << "1" << false
                                << QStringList{QStringLiteral("Your APP SERIAL NUMBER [SN:") + kSn +
                                                   QStringLiteral("] does not exist on Server."),
                                               "", kept, "", QStringLiteral("Please manually delete next file: %SETTINGS%"),
                                               "", close, "", again};
        QTest::newRow("2 deleted") << "2" << true << QStringList{taken, "", deleted, "", close, "", again};
        QTest::newRow("2 kept") << "2" << false
                                << QStringList{taken, "", kept, "", QStringLiteral("Please manually delete next file: %SETTINGS%"),
                                               "", close, "", again};
    }
    void an_unknown_or_taken_serial_number_deletes_the_settings_and_ends()
    {
        QFETCH(QString, code);
        QFETCH(bool, deletable);
        QFETCH(QStringList, expected);
        test::ClientHarness h;
        QVERIFY(start_to_login(h));
        SessionState &s = h.core().session;
        if (!deletable) {
            // A folder in the settings file's place cannot be deleted as a file.
            s.settings_file = h.home() + QStringLiteral("locked.qz");
            QVERIFY(QDir().mkpath(s.settings_file + QStringLiteral("/inside")));
        }
        // The placeholder is filled with the real path, which differs between the deletable and
        // the locked rows.
        expected.replaceInStrings(QStringLiteral("%SETTINGS%"), s.settings_file);
        h.server.send_line(login_line(code));
        // The line is sent unasked while the login dialog is open, and the info window opens with
        // the message marked fatal.
        QTRY_VERIFY(h.windows().info->isVisible());
        QCOMPARE(info_lines(h), expected);
        QVERIFY(h.windows().info->fatal());
        // The settings file is gone only when it could be deleted; the folder in its place stays.
        QCOMPARE(QFileInfo::exists(s.settings_file), !deletable);
        QTest::mouseClick(h.windows().info->btn_ok, Qt::LeftButton);
        // The client ends only once OK is clicked.
        QVERIFY(h.core().terminated());
    }

    void without_a_settings_file_codes_1_and_2_show_nothing()
    {
        test::ClientHarness h;
        QVERIFY(start_to_login(h));
        // With the settings file already removed, code 1 is taken as an ordinary login: the player
        // id is set, and no message or termination follows.
        QVERIFY(QFile::remove(h.core().session.settings_file));
        h.server.send_line(login_line(QStringLiteral("1")));
        QTRY_COMPARE(h.core().session.my_player_id, QStringLiteral("8812"));
        QVERIFY(!h.windows().info->isVisible());
        QVERIFY(!h.core().terminated());
    }

    void a_short_or_garbled_success_is_not_applied_data()
    {
        QTest::addColumn<QString>("line");
        // Each row breaks one field of an otherwise valid line: "fourteen fields" drops the admin
        // flag, and the others garble the deposit balance, the fans count or the flag.
        QTest::newRow("fourteen fields") << "qz_user_login_responce&0&1&anna&`&`&1&2&3&4&5&6&`&`";
        QTest::newRow("balance not a number") << "qz_user_login_responce&0&1&anna&`&`&1&2&3&4x&5&6&`&`&0";
        QTest::newRow("fans not a number") << "qz_user_login_responce&0&1&anna&`&`&many&2&3&4&5&6&`&`&0";
        QTest::newRow("admin flag garbled") << "qz_user_login_responce&0&1&anna&`&`&1&2&3&4&5&6&`&`&maybe";
    }
    void a_short_or_garbled_success_is_not_applied()
    {
        QFETCH(QString, line);
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        h.server.send_line(line);
        // Waiting for the name shows the line was read, since the name is stored even though the
        // login is refused; the short wait then gives any later step time before logged_in and the
        // main window are checked.
        QTRY_COMPARE(h.core().session.my_player_name, QStringLiteral("anna"));
        QTest::qWait(20);
        QVERIFY(!h.core().session.logged_in);
        QVERIFY(!h.windows().main->isEnabled());
    }

    void exit_asks_and_ends_without_a_logout()
    {
        test::ClientHarness h;
        QVERIFY(start_to_login(h));
        Tf_login *login = h.windows().login;
        // The first confirmation is answered no, so the client keeps running; the second, with no
        // answer queued, ends it.
        h.desktop.answers.enqueue(false);
        QTest::mouseClick(login->btn_exit, Qt::LeftButton);
        QVERIFY(!h.core().terminated());
        QTest::mouseClick(login->btn_exit, Qt::LeftButton);
        QCOMPARE(h.desktop.texts(QStringLiteral("confirm")),
                 (QStringList{"Are you sure you want to Exit?", "Are you sure you want to Exit?"}));
        QVERIFY(h.core().terminated());
        QVERIFY(h.core().session.quit_requested);
        QVERIFY(h.server.requests_starting_with(QStringLiteral("qz_user_logout&")).isEmpty());
    }

    void the_password_takes_sixteen_characters_and_alt_f4_is_swallowed()
    {
        test::ClientHarness h;
        QVERIFY(start_to_login(h));
        Tf_login *login = h.windows().login;
        // Eighteen characters are typed and only the first sixteen are kept.
        QTest::keyClicks(login->e_password, QStringLiteral("0123456789abcdefXY"));
        QCOMPARE(login->e_password->text(), QStringLiteral("0123456789abcdef"));
        // Alt+F4, Escape and a direct close() all leave the dialog open.
        QTest::keyClick(login, Qt::Key_F4, Qt::AltModifier);
        QTest::keyClick(login, Qt::Key_Escape);
        login->close();
        QVERIFY(login->isVisible());
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
