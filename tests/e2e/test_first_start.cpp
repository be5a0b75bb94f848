// A new player on a new machine: no settings file, a server that does not
// know the machine, a referral code, a registration, and a login, all the way
// to an enabled main window.

#include "client_harness.h"

#include "core/account/avatar_codec.h"
#include "core/session/local_files.h"
#include "ui/account/my_account.h"
#include "ui/account/referral.h"
#include "ui/account/rule_edit.h"
#include "ui/cashier/cashier.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"
#include "ui/session/welcome_screen.h"
#include "ui/widgets/status_panels.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace dk;

class TestFirstStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every reply is registered before the harness starts, so the fake server can already answer
    // each request the client sends from its first moment.
    void a_new_player_registers_and_reaches_the_main_window()
    {
        // The default options keep the client on the harness's scripted fake server, whose canned
        // replies and recorded requests are reached through h.server.
        test::ClientHarness h;
        // The server knows neither this machine nor anything yet: the search
        // goes unanswered.
        h.server.respond(QStringLiteral("qz_check_referral_code&"),
                         QStringList{QStringLiteral("qz_check_referral_code_responce&anna")});
        // The reply to registration carries the serial number that later appears in the login
        // dialog and the settings file.
        h.server.respond(QStringLiteral("qz_update_register_my_account&"),
                         QStringList{QStringLiteral("qz_update_register_my_account_responce&0&SN-7F3A-0042")});
        h.server.respond(QStringLiteral("qz_get_user_login_status&"),
                         QStringList{QStringLiteral("qz_get_user_login_status_responce&1")});
        // The fields of this login reply decide what the main window shows later, such as the
        // hidden admin tool and the e-mail in the account window.
        h.server.respond(QStringLiteral("qz_user_login&"),
                         QStringList{QStringLiteral("qz_user_login_responce&0&9001&newbie&`&`&0&0&3&0&0&0&"
                                                    "newbie@example.org&`&0")});
        h.start();

        // The welcome screen comes first and goes by itself.
        Tf_welcome_screen *welcome = h.windows().welcome;
        QVERIFY(welcome->isVisible());
        // The search carries the machine identifiers joined by '^', each followed by '^'; the
        // login and registration requests below reuse the same pair.
        QCOMPARE(h.server.wait_for_request(QStringLiteral("qz_search_sn&")),
                 QStringLiteral("qz_search_sn&BIOS-0001^DISK-0001^"));
        // This is checked once, not retried, so the welcome screen must already be hidden by the
        // time the search request has been seen.
        QVERIFY(!welcome->isVisible());
        // The shipped files are in the application folder.
        for (const QString &f : shipped_sound_files() + shipped_picture_files())
            QVERIFY2(QFileInfo::exists(h.home() + f), qPrintable(f));
        QVERIFY(QFileInfo(h.home() + QStringLiteral("logs")).isDir());
        QVERIFY(QFileInfo(h.home() + QStringLiteral("avatars")).isDir());

        // Registration is only possible with a referral code.
        Tf_referral *referral = h.windows().referral;
        QTRY_VERIFY(referral->isVisible());
        // Application modality keeps the other windows from taking input until a code is sent.
        QCOMPARE(referral->windowModality(), Qt::ApplicationModal);
        QTest::keyClicks(referral->e_referral_code, QStringLiteral("Anna&"));
        // The field reshapes typed text: "Anna&" comes out as "anna", lower-cased and with the '&'
        // gone, and that cleaned value is what gets sent.
        QCOMPARE(referral->e_referral_code->text(), QStringLiteral("anna"));
        QTest::mouseClick(referral->btn_send, Qt::LeftButton);
        QCOMPARE(h.server.wait_for_request(QStringLiteral("qz_check_referral_code&")),
                 QStringLiteral("qz_check_referral_code&anna^"));

        // The account window, in register mode.
        Tf_my_account *account = h.windows().my_account;
        QTRY_VERIFY(account->isVisible());
        QVERIFY(!referral->isVisible());
        // Register mode hides the avatar button and the lover tab checked just below.
        QCOMPARE(h.core().session.account_mode, QStringLiteral("register"));
        QVERIFY(!account->btn_set_my_avatar->isVisible());
        QVERIFY(!account->pgc_my_account->isTabVisible(account->pgc_my_account->indexOf(account->ts_my_lover)));
        QTest::keyClicks(account->e_player_name, QStringLiteral("New bie"));
        // As with the referral code, the field drops the space and lower-cases, so "New bie" is
        // stored as "newbie".
        QCOMPARE(account->e_player_name->text(), QStringLiteral("newbie"));
        QTest::keyClicks(account->e_password, QStringLiteral("s3cret"));
        // The password counts as invalid until the retyped copy matches it.
        QVERIFY(!account->e_password->valid());
        QTest::keyClicks(account->e_retype_password, QStringLiteral("s3cret"));
        QVERIFY(account->e_password->valid() && account->e_retype_password->valid());
        QTest::keyClicks(account->e_email, QStringLiteral("newbie@example.org"));
        QTest::mouseClick(account->btn_send, Qt::LeftButton);
        const QString request = h.server.wait_for_request(QStringLiteral("qz_update_register_my_account&"));
        // The password goes out only as its md5 digest, and the referral code checked earlier is
        // sent along with the machine identifiers.
        QCOMPARE(request, QStringLiteral("qz_update_register_my_account&register^`^newbie^0^newbie@example.org^0^") +
                              md5_digest("s3cret") + QStringLiteral("^`^anna^BIOS-0001^DISK-0001^"));

        // The serial number is kept and the login dialog shows it.
        Tf_login *login = h.windows().login;
        QTRY_VERIFY(login->isVisible());
        QVERIFY(!account->isVisible());
        QCOMPARE(login->lbl_SN_value->text(), QStringLiteral("SN-7F3A-0042"));
        // The serial number is also written to the settings file in the application folder, so a
        // later start can find it there.
        QCOMPARE(read_serial_number(h.home() + QStringLiteral("dk-roulette.qz")), QStringLiteral("SN-7F3A-0042"));
        // After registering, the mode switches to update, so the account window now edits the
        // existing account.
        QCOMPARE(h.core().session.account_mode, QStringLiteral("update"));

        // The login.
        Tf_main *main = h.windows().main;
        // The main window stays disabled until a login succeeds.
        QVERIFY(!main->isEnabled());
        QTest::keyClicks(login->e_password, QStringLiteral("s3cret"));
        QTest::mouseClick(login->btn_login, Qt::LeftButton);
        QCOMPARE(h.server.wait_for_request(QStringLiteral("qz_user_login&")),
                 QStringLiteral("qz_user_login&SN-7F3A-0042^") + md5_digest("s3cret") +
                     QStringLiteral("^BIOS-0001^DISK-0001^1^"));
        // The login reply arrives asynchronously, so this waits with retries.
        QTRY_VERIFY(main->isEnabled());
        QVERIFY(!login->isVisible());
        QVERIFY(main->isVisible());
        QVERIFY(!main->tool_visible(main->tbtn_admin));
        QVERIFY(main->tool_visible(main->tbtn_cashier));
        // No own avatar yet: it is asked for.
        QTRY_VERIFY(h.server.requests().contains(QStringLiteral("qz_download_avatar&newbie^")));
        QCOMPARE(account->e_email->text(), QStringLiteral("newbie@example.org"));
        QVERIFY(!account->e_player_name->isEnabled());
        // The cashier reflects the new account's empty deposits.
        QCOMPARE(h.windows().cashier->lbl_deposits_balance->text(), QStringLiteral("Deposits Balance: 0 tokens"));
        QVERIFY(!h.core().terminated());
    }
};

QTEST_MAIN(TestFirstStart)
#include "test_first_start.moc"
