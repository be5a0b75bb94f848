// Reports and the forced-logout window over the modal dialogs of the
// start-up and the tool bar, answered as a player does: clicks and keys go
// through the window system, where modality applies (a QtTest click on a
// widget would reach a window that modality blocks).
#define QTEST_QPA_MOUSE_HANDLING

#include "client_harness.h"

#include "ui/account/referral.h"
#include "ui/account/rule_edit.h"
#include "ui/net/info_window.h"
#include "ui/game/my_dashboard.h"
#include "ui/session/forced_logout.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"
#include "ui/session/options_window.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace dk;

namespace {

// A left click in the middle of the widget, delivered to its window by the
// window system.
void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

bool shown(QWidget *w)
{
    return QTest::qWaitFor([w] { return w->isVisible(); }, 5000) && QTest::qWaitForWindowExposed(w);
}

QString report_text(test::ClientHarness &h)
{
    return h.windows().info->memo_box->toPlainText();
}

} // namespace

class TestReportsOverDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_report_over_the_referral_dialog_is_answered_and_the_dialog_goes_on()
    {
        test::ClientHarness h;
        h.server.respond(QStringLiteral("qz_search_sn&"), QStringList{QStringLiteral("qz_search_sn_responce&`")});
        h.server.respond(QStringLiteral("qz_check_referral_code&"),
                         QStringList{QStringLiteral("qz_check_referral_code_responce&`")});
        h.start();
        Tf_referral *referral = h.windows().referral;
        QVERIFY(shown(referral));
        QVERIFY(referral->isModal());

        referral->e_referral_code->setText(QStringLiteral("nobody"));
        click(referral->btn_send);
        Tf_info *info = h.windows().info;
        QVERIFY(shown(info));
        QCOMPARE(report_text(h), QStringLiteral("Error: Wrong Referral Code."));
        // On top and centred.
        QVERIFY(info->windowFlags() & Qt::WindowStaysOnTopHint);
        const QPoint centre = info->screen()->availableGeometry().center();
        QVERIFY((info->frameGeometry().center() - centre).manhattanLength() <= 4);
        // While it is up the dialog under it waits.
        click(referral->btn_send);
        QTest::qWait(50);
        QCOMPARE(h.server.requests_starting_with(QStringLiteral("qz_check_referral_code&")).size(), 1);

        // Esc and Alt+F4 leave it; "Ok" answers it.
        QTest::keyClick(info->windowHandle(), Qt::Key_Escape);
        QTest::keyClick(info->windowHandle(), Qt::Key_F4, Qt::AltModifier);
        QVERIFY(info->isVisible());
        click(info->btn_ok);
        QVERIFY(!info->isVisible());

        // The referral dialog takes the pointer again; the next report is
        // answered with Enter on "Ok".
        click(referral->btn_send);
        QTRY_COMPARE(h.server.requests_starting_with(QStringLiteral("qz_check_referral_code&")).size(), 2);
        QVERIFY(shown(info));
        QTest::keyClick(info->windowHandle(), Qt::Key_Return);
        QVERIFY(!info->isVisible());
        QVERIFY(referral->isVisible());
        QVERIFY(!h.core().terminated());
    }

    void reports_over_the_login_dialog_and_the_fatal_ok_ends_the_program()
    {
        test::ClientHarness h;
        h.write_settings_serial(QStringLiteral("SN-77"));
        h.server.respond(QStringLiteral("qz_get_user_login_status&"),
                         QStringList{QStringLiteral("qz_get_user_login_status_responce&1")});
        const QString rest = QStringLiteral("&8812&anna&`&`&0&0&1&0&0&0&`&`&0");
        h.server.respond(QStringLiteral("qz_user_login&"), QStringList{QStringLiteral("qz_user_login_responce&3") + rest});
        h.start();
        Tf_login *login = h.windows().login;
        QVERIFY(shown(login));
        login->e_password->setText(QStringLiteral("wrong"));
        click(login->btn_login);
        Tf_info *info = h.windows().info;
        QVERIFY(shown(info));
        QCOMPARE(report_text(h), QStringLiteral("Wrong password. Please try again."));
        click(info->btn_ok);
        QVERIFY(!info->isVisible());

        // The login dialog takes the click again; an unknown serial number
        // is a fatal report, and its "Ok" ends the program.
        h.server.respond(QStringLiteral("qz_user_login&"), QStringList{QStringLiteral("qz_user_login_responce&1") + rest});
        QTRY_VERIFY(login->btn_login->isEnabled());
        click(login->btn_login);
        QVERIFY(shown(info));
        QVERIFY(info->fatal());
        QVERIFY(!h.core().terminated());
        click(info->btn_ok);
        QVERIFY(h.core().terminated());
    }

    void the_forced_logout_is_answerable_over_the_options()
    {
        test::ClientHarness h;
        QVERIFY(h.connect_only());
        h.pretend_logged_in();
        h.core().dispatcher.set_game_data_loaded();
        Tf_main *main = h.windows().main;
        main->setEnabled(true);
        main->show();
        QVERIFY(shown(main));
        click(main->tbtn_options);
        Tf_options *options = h.windows().options;
        QVERIFY(shown(options));
        // Options is modal: the lobby under it waits.
        QCOMPARE(QGuiApplication::modalWindow(), options->windowHandle());
        click(main->tbtn_my_dashboard);
        QVERIFY(!h.windows().my_dashboard->isVisible());

        h.server.send_line(QStringLiteral("qz_force_all_players_logout&now"));
        Tf_forced_logout *forced = h.windows().forced_logout;
        QVERIFY(shown(forced));
        click(forced->btn_exit_on_auto_close);
        QVERIFY(!forced->isVisible());
        // The options take input again, and the count-down goes on.
        QVERIFY(forced->app_auto_close_timer->isActive());
        QVERIFY(!QGuiApplication::modalWindow() || QGuiApplication::modalWindow() == options->windowHandle());
    }
};

QTEST_MAIN(TestReportsOverDialogs)
#include "test_reports_over_dialogs.moc"
