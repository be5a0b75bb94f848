/*
 * Walks one connected harness through the session windows in turn: welcome, login, referral and
 * registration. After a scripted login answer and some presence broadcasts, it covers the main
 * window, the account tabs, options, password reset, forced logout and the upgrade offer. Fields
 * are filled and tabs switched directly before each save, and each window is hidden after its
 * pictures. Timers that would change a window are stopped before its picture is taken.
 */
#include "shots.h"

#include "app/upgrade_flow.h"
#include "client_harness.h"
#include "core/session/client_core.h"
#include "ui/account/my_account.h"
#include "ui/account/password_reset.h"
#include "ui/account/referral.h"
#include "ui/account/rule_edit.h"
#include "ui/session/forced_logout.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"
#include "ui/session/options_window.h"
#include "ui/session/welcome_screen.h"
#include "ui/upgrade/upgrade_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace dk::shots {

void scenes_session(Shots &shots)
{
    test::ClientHarness h;
    Windows &w = h.windows();
    if (!h.connect_only())
        return;

    w.welcome->connecting_bar->setValue(3);
    shots.save(w.welcome, QStringLiteral("welcome"));
    w.welcome->hide();

    h.core().session.serial_number = QStringLiteral("SN-7F3A-0042-C9D1");
    // The serial number is stored in the session and also copied into the label by hand.
    w.login->lbl_SN_value->setText(h.core().session.serial_number);
    w.login->e_password->setText(QStringLiteral("secret"));
    shots.save(w.login, QStringLiteral("login"));

    w.referral->e_referral_code->setText(QStringLiteral("anna"));
    shots.save(w.referral, QStringLiteral("referral"));
    w.referral->hide();

    h.core().session.account_mode = QStringLiteral("register");
    w.my_account->e_player_name->setText(QStringLiteral("newbie"));
    w.my_account->e_password->setText(QStringLiteral("secret"));
    // The retyped password is one character short, and both fields are marked invalid only after
    // show().
    w.my_account->e_retype_password->setText(QStringLiteral("secre"));
    w.my_account->e_email->setText(QStringLiteral("newbie@example.org"));
    w.my_account->show();
    w.my_account->e_password->set_valid(false);
    w.my_account->e_retype_password->set_valid(false);
    shots.save(w.my_account, QStringLiteral("my_account_register"));
    w.my_account->hide();

    // A logged-in administrator with some presence traffic.
    h.server.send_line(QStringLiteral(
        "qz_user_login_responce&0&8812&anna&bob&`&7&12&3&250.5&10.75&3.5&anna@example.org&likes red&1"));
    if (!QTest::qWaitFor([&h] { return h.core().session.logged_in; }, 3000))
        qWarning("dk-screenshots: the login was not taken; the pictures after it show a guest");
    QTest::qWait(50);
    h.core().dispatcher.set_game_data_loaded();
    // Three logins, one new-player event and one logout, then 100 ms for them to be handled.
    h.server.send_line(QStringLiteral("qz_broadcast_login_events&3&{1}kim~1{/1}{2}o'neil~1{/2}{3}lee~1{/3}&42"));
    h.server.send_line(QStringLiteral("qz_broadcast_new_player_event&zoe&anna"));
    h.server.send_line(QStringLiteral("qz_broadcast_logout_events&1&{1}lee~1{/1}&41"));
    QTest::qWait(100);
    w.login->hide();
    w.main->resize(1000, 640);
    shots.save(w.main, QStringLiteral("main_logged_in"));

    w.my_account->show();
    shots.save(w.my_account, QStringLiteral("my_account_update"));
    w.my_account->pgc_my_account->setCurrentWidget(w.my_account->ts_my_lover);
    shots.save(w.my_account, QStringLiteral("my_account_lover"));
    w.my_account->hide();

    shots.save(w.options, QStringLiteral("options_sound"));
    w.options->pgc_options->setCurrentWidget(w.options->ts_avatar_mask);
    w.options->cmb_avatar_mask_mode->setCurrentText(QStringLiteral("Xor"));
    shots.save(w.options, QStringLiteral("options_masks"));
    // The mask mode goes back to Nop once the masks picture is saved.
    w.options->cmb_avatar_mask_mode->setCurrentText(QStringLiteral("Nop"));
    w.options->pgc_options->setCurrentWidget(w.options->ts_other);
    shots.save(w.options, QStringLiteral("options_other"));
    w.options->hide();

    w.password_reset->open_from_login();
    shots.save(w.password_reset, QStringLiteral("password_reset"));
    w.password_reset->hide();

    w.forced_logout->start_countdown(30);
    // The countdown starts at 30 and its timer is stopped at once; the gauge's 12 and the text's
    // 18 seconds add up to that 30.
    w.forced_logout->app_auto_close_timer->stop();
    w.forced_logout->forced_logout_gauge->setValue(12);
    w.forced_logout->lbl_forced_logout_info->setText(QStringLiteral("The application will automatically close after 18 seconds"));
    shots.save(w.forced_logout, QStringLiteral("forced_logout"));
    w.forced_logout->hide();

    Tf_upgrade *upgrade = h.client().upgrade().window();
    VersionStatement offer;
    offer.version = 249;
    offer.version_text = QStringLiteral("2.49");
    offer.size = 31'202'888;
    offer.page = QUrl(QStringLiteral("http://127.0.0.1:1104/download"));
    upgrade->show_offer(offer, CopyKind::Portable);
    shots.save(upgrade, QStringLiteral("upgrade_offer"));
    // 12,480,000 of 31,202,888 bytes is just under 40% of the offer's size.
    upgrade->show_progress(12'480'000, offer.size);
    shots.save(upgrade, QStringLiteral("upgrade_download"));
    upgrade->hide();
}

} // namespace dk::shots
