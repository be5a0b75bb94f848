/*
 * Qt Test cases for the account windows (my account, referral and password reset), each test
 * building its own ClientHarness. Text is typed, inserted or pasted into the rule line edits to
 * check which characters the rules keep and how the validity and colours follow. Send buttons are
 * clicked after a scripted reply is registered with server.respond, and the exact request line
 * returned by wait_for_request is compared. The outcome is then read from the info window lines,
 * the ScriptedDesktop log, field validity, button enablement and session state.
 */
#include "client_harness.h"

#include "core/account/account_handlers.h"
#include "core/account/avatar_codec.h"
#include "ui/account/my_account.h"
#include "ui/account/password_reset.h"
#include "ui/account/referral.h"
#include "ui/account/rule_edit.h"
#include "ui/net/info_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace dk;

namespace {

// The memo text is split on newlines, so a blank line in a report becomes an empty string entry,
// as the refusal test expects.
QStringList info_lines(test::ClientHarness &h)
{
    return h.windows().info->memo_box->toPlainText().split(u'\n');
}

// The account window, shown in the given mode, on a connected client.
Tf_my_account *show_account(test::ClientHarness &h, const QString &mode)
{
    // The mode is set before show() so the window is shown in that mode; several tests later check
    // that the mode itself is left unchanged.
    h.core().session.account_mode = mode;
    Tf_my_account *a = h.windows().my_account;
    a->show();
    return a;
}

} // namespace

class TestAccountWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fields_refuse_and_strip_the_reserved_characters()
    {
        test::ClientHarness h;
        Tf_my_account *a = show_account(h, QStringLiteral("register"));
        // Typing "Jo Hn-&^x" leaves "johnx": the space, hyphen, & and ^ are dropped and capitals
        // are lowered.
        QTest::keyClicks(a->e_player_name, QStringLiteral("Jo Hn-&^x"));
        QCOMPARE(a->e_player_name->text(), QStringLiteral("johnx"));
        a->e_player_name->clear();
        QVERIFY(!a->e_player_name->valid());
        // A paste goes through the change rule.
        a->e_player_name->insert(QStringLiteral("Pa-st&ed name"));
        QCOMPARE(a->e_player_name->text(), QStringLiteral("pastedname"));
        QVERIFY(a->e_player_name->valid());
        a->e_player_name->insert(QStringLiteral("toolongforit"));
        // After "pastedname" (10 characters), inserting "toolongforit" stops the field at 13
        // characters.
        QCOMPARE(a->e_player_name->text().size(), 13);

        a->e_email->insert(QStringLiteral("me @ex~ample.org"));
        // The space and the ~ are removed from the address.
        QCOMPARE(a->e_email->text(), QStringLiteral("me@example.org"));
        a->memo_note->insertPlainText(QStringLiteral("two words\nnext <b>line</b>"));
        // The newline becomes a space and the angle brackets and slash are dropped; pressing
        // Return afterwards adds nothing.
        QCOMPARE(a->memo_note->toPlainText(), QStringLiteral("two words next blineb"));
        QTest::keyClick(a->memo_note, Qt::Key_Return);
        QCOMPARE(a->memo_note->toPlainText(), QStringLiteral("two words next blineb"));
        a->memo_note->setPlainText(QString(300, u'x'));
        // 300 characters set at once are cut to 256.
        QCOMPARE(a->memo_note->toPlainText().size(), 256);

        QTest::keyClicks(a->e_password, QStringLiteral("a b"));
        QCOMPARE(a->e_password->text(), QStringLiteral("ab"));
        // The space is stripped, and while the retype field is empty both password fields count as
        // invalid.
        QVERIFY(!a->e_password->valid() && !a->e_retype_password->valid());
        QTest::keyClicks(a->e_retype_password, QStringLiteral("ab"));
        QVERIFY(a->e_password->valid() && a->e_retype_password->valid());
        // Matching passwords give a white background; adding "c" to the retype field makes them
        // differ and the password text turns white.
        QCOMPARE(a->e_password->palette().color(QPalette::Base), QColor(Qt::white));
        QTest::keyClicks(a->e_retype_password, QStringLiteral("c"));
        QCOMPARE(a->e_password->palette().color(QPalette::Text), QColor(Qt::white));
    }

    void send_checks_the_form_first()
    {
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        Tf_my_account *a = show_account(h, QStringLiteral("register"));
        // Three sends, each refused before any request: empty name, then a name with no password,
        // then "one" against "two"; the last two share one message.
        QTest::mouseClick(a->btn_send, Qt::LeftButton);
        QTest::keyClicks(a->e_player_name, QStringLiteral("kim"));
        QTest::mouseClick(a->btn_send, Qt::LeftButton);
        QTest::keyClicks(a->e_password, QStringLiteral("one"));
        QTest::keyClicks(a->e_retype_password, QStringLiteral("two"));
        QTest::mouseClick(a->btn_send, Qt::LeftButton);
        QCOMPARE(h.desktop.texts(QStringLiteral("inform")),
                 (QStringList{"Player Name Should Not Be Empty!",
                              "Password and Retype Password do not match or are Empty!",
                              "Password and Retype Password do not match or are Empty!"}));
        // The short wait gives a stray request time to arrive before checking that none was sent
        // and that the buttons were never disabled.
        QTest::qWait(20);
        QVERIFY(h.server.requests().isEmpty());
        QVERIFY(a->pnl_my_profile_buttons->isEnabled());
    }

    void an_update_sends_the_flags_and_keeps_the_new_email()
    {
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        h.pretend_logged_in();
        SessionState &s = h.core().session;
        s.serial_number = QStringLiteral("SN-9");
        s.my_email = QStringLiteral("old@example.org");
        Tf_my_account *a = show_account(h, QStringLiteral("update"));
        QVERIFY(a->btn_set_my_avatar->isVisible());
        QVERIFY(a->pgc_my_account->isTabVisible(a->pgc_my_account->indexOf(a->ts_my_lover)));
        a->e_player_name->setText(QStringLiteral("anna"));
        a->e_player_name->setEnabled(false);
        a->e_email->setText(QStringLiteral("new@example.org"));
        a->e_password->setText(QStringLiteral("pw"));
        a->e_retype_password->setText(QStringLiteral("pw"));
        a->memo_note->setPlainText(QStringLiteral("   "));
        // The reply is registered before the click so the fake server answers the request the
        // click sends.
        h.server.respond(QStringLiteral("qz_update_register_my_account&"),
                         QStringList{QStringLiteral("qz_update_register_my_account_responce&0&SN-9")});
        QTest::mouseClick(a->btn_send, Qt::LeftButton);
        // The buttons are disabled as soon as the request goes out and enabled again once the
        // reply is handled.
        QVERIFY(!a->pnl_my_profile_buttons->isEnabled());
        // The line holds the mode, the serial number, the name, a number, the email, another
        // number, the password's MD5 digest, two empty markers and the two hardware ids; in
        // register mode the numbers are 0 and -1 instead of -1 and 0.
        QCOMPARE(h.server.wait_for_request(QStringLiteral("qz_update_register_my_account&")),
                 QStringLiteral("qz_update_register_my_account&update^SN-9^anna^-1^new@example.org^0^") +
                     md5_digest("pw") + QStringLiteral("^`^`^BIOS-0001^DISK-0001^"));
        // Reply code 0 with the serial number closes the window, stores the new email and keeps
        // update mode.
        QTRY_VERIFY(!a->isVisible());
        QCOMPARE(s.my_email, QStringLiteral("new@example.org"));
        QVERIFY(a->pnl_my_profile_buttons->isEnabled());
        QCOMPARE(s.account_mode, QStringLiteral("update"));
    }

    void refusals_colour_the_fields_and_list_the_objections_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("name_valid");
        QTest::addColumn<bool>("email_valid");
        QTest::addColumn<QStringList>("objections");
        const QString name = QStringLiteral("This Player Name is already in use.");
        const QString email = QStringLiteral("This Email is already in use.");
        // Codes 1 and 7 blame both fields, 2 only the name and 3 only the email.
        QTest::newRow("1") << "1" << false << false << QStringList{name, email};
        QTest::newRow("2") << "2" << false << true << QStringList{name};
        QTest::newRow("3") << "3" << true << false << QStringList{email};
        QTest::newRow("7") << "7" << false << false << QStringList{name, email};
    }
    void refusals_colour_the_fields_and_list_the_objections()
    {
        QFETCH(QString, code);
        QFETCH(bool, name_valid);
        QFETCH(bool, email_valid);
        QFETCH(QStringList, objections);
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        // The stale serial number is set to show that register mode does not send it.
        h.core().session.serial_number = QStringLiteral("stale");
        Tf_my_account *a = show_account(h, QStringLiteral("register"));
        a->e_player_name->setText(QStringLiteral("kim"));
        a->e_password->setText(QStringLiteral("pw"));
        a->e_retype_password->setText(QStringLiteral("pw"));
        h.server.respond(QStringLiteral("qz_update_register_my_account&"),
                         QStringList{QStringLiteral("qz_update_register_my_account_responce&") + code + QStringLiteral("&`")});
        QTest::mouseClick(a->btn_send, Qt::LeftButton);
        // In register mode the serial number field is the empty marker.
        QVERIFY(h.server.wait_for_request(QStringLiteral("qz_update_register_my_account&"))
                    .startsWith(QStringLiteral("qz_update_register_my_account&register^`^kim^0^`^-1^")));
        QTRY_VERIFY(h.windows().info->isVisible());
        // The report is a heading, a blank line and a prompt, followed by one line for each
        // objection.
        QCOMPARE(info_lines(h), QStringList({"The task was not completed successfully!", "", "Please check the error list:"}) +
                                    objections);
        QCOMPARE(a->e_player_name->valid(), name_valid);
        QCOMPARE(a->e_email->valid(), email_valid);
        QVERIFY(a->isVisible());
        QVERIFY(a->pnl_my_profile_buttons->isEnabled());
        // The pending flag is cleared after a refusal, so live checks on leaving a field run
        // again.
        QVERIFY(!h.core().account_handlers->account_request_pending);
        QCOMPARE(h.core().session.account_mode, QStringLiteral("register"));
    }

    void a_registration_without_a_serial_number_says_so_data()
    {
        QTest::addColumn<QString>("response");
        // Both the empty marker and a reply with no third field count as a registration without a
        // serial number.
        QTest::newRow("empty marker") << "qz_update_register_my_account_responce&0&`";
        QTest::newRow("no field") << "qz_update_register_my_account_responce&0";
    }
    void a_registration_without_a_serial_number_says_so()
    {
        QFETCH(QString, response);
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        Tf_my_account *a = show_account(h, QStringLiteral("register"));
        a->e_player_name->setText(QStringLiteral("kim"));
        a->e_password->setText(QStringLiteral("pw"));
        a->e_retype_password->setText(QStringLiteral("pw"));
        h.server.respond(QStringLiteral("qz_update_register_my_account&"), QStringList{response});
        QTest::mouseClick(a->btn_send, Qt::LeftButton);
        QTRY_VERIFY(h.windows().info->isVisible());
        // The account exists: no field is to blame, and nothing unusable is kept.
        QCOMPARE(info_lines(h), AccountHandlers::registered_without_serial_number_report());
        QVERIFY(a->e_player_name->valid() && a->e_email->valid());
        QVERIFY(a->pnl_my_profile_buttons->isEnabled());
        QCOMPARE(h.core().session.account_mode, QStringLiteral("register"));
        // No settings file is written when no serial number came back.
        QVERIFY(!QFile::exists(h.core().session.settings_file));
    }

    // Pasting only refused characters leaves the field empty, and red.
    void the_colour_follows_the_text_after_the_rule()
    {
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        Tf_my_account *a = show_account(h, QStringLiteral("register"));
        Tf_referral *r = h.windows().referral;
        Tf_password_reset *p = h.windows().password_reset;
        // The same fields from three windows follow one rule: a text of refused characters only is
        // stripped to nothing and then marked invalid.
        for (RuleLineEdit *e : {a->e_player_name, r->e_referral_code, p->e_player_name}) {
            e->clear();
            e->insert(QStringLiteral("x"));
            QVERIFY(e->valid());
            e->clear();
            e->insert(QStringLiteral("&~{"));
            QCOMPARE(e->text(), QString());
            QVERIFY2(!e->valid(), qPrintable(e->objectName()));
        }
        // A lone hyphen is stripped, leaving the name empty and therefore invalid.
        a->e_player_name->insert(QStringLiteral("-"));
        QVERIFY(!a->e_player_name->valid());
    }

    void live_checks_on_leaving_the_name_and_email()
    {
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        h.core().session.my_email = QStringLiteral("same@example.org");
        Tf_my_account *a = show_account(h, QStringLiteral("register"));
        // A reply of the empty marker means the name is taken.
        h.server.respond(QStringLiteral("qz_check_player_name&"),
                         QStringList{QStringLiteral("qz_check_player_name_responce&`")});
        a->e_player_name->setText(QStringLiteral("taken"));
        Q_EMIT a->e_player_name->focus_lost();
        QCOMPARE(h.server.wait_for_request(QStringLiteral("qz_check_player_name&")),
                 QStringLiteral("qz_check_player_name&taken^"));
        QTRY_VERIFY(!a->e_player_name->valid());
        QCOMPARE(info_lines(h), QStringList{"Error: This Player Name is already in use."});

        h.server.respond(QStringLiteral("qz_check_player_name&"),
                         QStringList{QStringLiteral("qz_check_player_name_responce&freeone")});
        a->e_player_name->setText(QStringLiteral("freeone"));
        Q_EMIT a->e_player_name->focus_lost();
        // A reply naming the player is stored as my_player_name and the field stays valid.
        QTRY_COMPARE(h.core().session.my_player_name, QStringLiteral("freeone"));
        QVERIFY(a->e_player_name->valid());

        h.server.respond(QStringLiteral("qz_check_email&"), QStringList{QStringLiteral("qz_check_email_responce&`")});
        a->e_email->setText(QStringLiteral("other@example.org"));
        Q_EMIT a->e_email->focus_lost();
        // The email check sends the stored player name "freeone" ahead of the address.
        QCOMPARE(h.server.wait_for_request(QStringLiteral("qz_check_email&")),
                 QStringLiteral("qz_check_email&freeone^other@example.org^"));
        QTRY_VERIFY(!a->e_email->valid());
        QCOMPARE(info_lines(h), QStringList{"Error: This Email is already in use."});

        // The stored address needs no asking.
        h.server.clear_requests();
        a->e_email->setText(QStringLiteral("same@example.org"));
        Q_EMIT a->e_email->focus_lost();
        // An address equal to my_email is accepted at once, with no request.
        QVERIFY(a->e_email->valid());
        // While a registration is in flight nothing is asked.
        h.core().account_handlers->account_request_pending = true;
        Q_EMIT a->e_player_name->focus_lost();
        a->e_email->setText(QStringLiteral("third@example.org"));
        Q_EMIT a->e_email->focus_lost();
        // With a registration pending, leaving either field asks nothing; the wait lets a stray
        // request arrive first.
        QTest::qWait(30);
        QVERIFY(h.server.requests().isEmpty());
    }

    void the_referral_dialog_checks_the_code()
    {
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        Tf_referral *r = h.windows().referral;
        r->show();
        // The info memo has seven lines, the last being the referral email from the settings.
        QCOMPARE(r->memo_referral_code_info->toPlainText().split(u'\n').size(), 7);
        QCOMPARE(r->memo_referral_code_info->toPlainText().split(u'\n').last(), h.core().settings.referral_email);
        QTest::mouseClick(r->btn_send, Qt::LeftButton);
        QCOMPARE(info_lines(h), QStringList{"Error: Referral Code Should Not Be Empty."});
        QVERIFY(!r->e_referral_code->valid());
        h.server.respond(QStringLiteral("qz_check_referral_code&"),
                         QStringList{QStringLiteral("qz_check_referral_code_responce&`")});
        // Unlike the name field, the referral code keeps spaces, hyphens and backquotes; only the
        // capital letter is lowered.
        QTest::keyClicks(r->e_referral_code, QStringLiteral("Bo b-`x"));
        QCOMPARE(r->e_referral_code->text(), QStringLiteral("bo b-`x"));
        QTest::mouseClick(r->btn_send, Qt::LeftButton);
        // Send stays disabled while the check is in flight; after the refusal it comes back and
        // the code is selected for retyping.
        QVERIFY(!r->btn_send->isEnabled());
        QTRY_VERIFY(r->btn_send->isEnabled());
        QCOMPARE(info_lines(h), QStringList{"Error: Wrong Referral Code."});
        QCOMPARE(r->e_referral_code->selectedText(), QStringLiteral("bo b-`x"));
        QVERIFY(r->isVisible());
        // Neither close() nor Escape hides the dialog; only the exit button leaves it.
        r->close();
        QTest::keyClick(r, Qt::Key_Escape);
        QVERIFY(r->isVisible());
        // Exit asks first.
        h.desktop.answers.enqueue(false);
        QTest::mouseClick(r->btn_exit, Qt::LeftButton);
        QVERIFY(!h.core().terminated());
        QTest::mouseClick(r->btn_exit, Qt::LeftButton);
        QVERIFY(h.core().terminated());
        QVERIFY(h.core().session.quit_requested);
    }

    void the_password_reset_dialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("request");
        // The serial number goes first and an empty field is sent as the empty marker.
        QTest::newRow("name only") << "kim" << "" << "qz_reset_password&SN-5^kim^`^";
        QTest::newRow("email only") << "" << "k@x.org" << "qz_reset_password&SN-5^`^k@x.org^";
    }
    void the_password_reset_dialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, request);
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        h.core().session.serial_number = QStringLiteral("SN-5");
        Tf_password_reset *r = h.windows().password_reset;
        r->open_from_login();
        // With both fields empty nothing is sent and the desktop informs instead.
        QTest::mouseClick(r->btn_reset_password, Qt::LeftButton);
        QCOMPARE(h.desktop.texts(QStringLiteral("inform")), QStringList{"Please fill in either Player Name or Email."});
        r->e_player_name->setText(name);
        r->e_email->setText(email);
        h.server.respond(QStringLiteral("qz_reset_password&"), QStringList{QStringLiteral("qz_reset_password_responce&0&`")});
        QTest::mouseClick(r->btn_reset_password, Qt::LeftButton);
        QCOMPARE(h.server.wait_for_request(QStringLiteral("qz_reset_password&")), request);
        QTRY_VERIFY(r->btn_reset_password->isEnabled());
        // Reply code 0 enables the button again and sets this failure title.
        QCOMPARE(r->windowTitle(), QStringLiteral("Password Reset Failed | Please try again or contact support."));
        // An unknown code leaves the dialog waiting.
        h.server.respond(QStringLiteral("qz_reset_password&"), QStringList{QStringLiteral("qz_reset_password_responce&5&`")});
        QTest::mouseClick(r->btn_reset_password, Qt::LeftButton);
        // A non-empty request text shows the second request did go out.
        QVERIFY(!h.server.wait_for_request(QStringLiteral("qz_reset_password&")).isEmpty());
        QTest::qWait(30);
        QVERIFY(!r->btn_reset_password->isEnabled());
        QVERIFY(r->isVisible());
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, feeding each _data
// slot's rows to the test of the same name.
QTEST_MAIN(TestAccountWindows)
#include "test_account_windows.moc"
