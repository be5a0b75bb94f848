/*
 * Sequences the client's start: connect to the server and show the main window, then, once the
 * welcome dialog closes, check the machine ids, place the main window, look for a serial number
 * and lead either through referral and registration or straight to login. Each step is started by
 * a one-shot connection to the previous dialog's signal, and each first checks stopped(), so a
 * terminated core, a quit request or a fatal report halts the chain where it is.
 */
#include "app/startup.h"

#include "app/client.h"
#include "core/net/wait_pumping.h"
#include "core/session/client_core.h"
#include "core/session/local_files.h"
#include "core/session/machine_ids.h"
#include "core/session/session_handlers.h"
#include "core/session/session_texts.h"
#include "ui/account/my_account.h"
#include "ui/account/referral.h"
#include "ui/net/info_window.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"
#include "ui/session/welcome_screen.h"
#include "ui/widgets/desktop.h"

#include <QLabel>
#include <QScreen>

namespace dk {

Startup::Startup(Client &client)
    : client_(client)
{
}

bool Startup::stopped() const
{
    // A fatal report waiting for its "Ok" holds the sequence where it is:
    // the program ends when the player has read it.
    const ClientCore &core = client_.core();
    return core.terminated() || core.session.quit_requested || client_.windows().info->fatal();
}

void Startup::run()
{
    ClientCore &core = client_.core();
    Windows &w = client_.windows();
    // The server connection is started first and runs alongside the welcome dialog.
    core.socket.connect_to_server(core.settings.server_host, core.settings.server_port);
    w.main->show();
    // A single-shot connection moves the sequence on only once, even if the dialog finishes again.
    connect(w.welcome, &QDialog::finished, this, &Startup::after_welcome, Qt::SingleShotConnection);
    w.welcome->start();
}

void Startup::after_welcome()
{
    if (stopped())
        return;
    ClientCore &core = client_.core();
    SessionState &s = core.session;
    Windows &w = client_.windows();
    make_local_folders(s);

    // Both ids are checked before any warning, so a player with both too long sees both warnings
    // before the core is terminated.
    const bool bios_too_long = s.machine_id_bios.size() > kMachineIdLimit;
    const bool disk_too_long = s.machine_id_disk.size() > kMachineIdLimit;
    if (bios_too_long || disk_too_long) {
        if (bios_too_long)
            client_.desktop().warn(w.main, session_text::bios_id_too_long.toString());
        if (disk_too_long)
            client_.desktop().warn(w.main, session_text::disk_id_too_long.toString());
        core.terminate();
        return;
    }

    if (const QScreen *screen = w.main->screen()) {
        const QRect area = screen->availableGeometry();
        // Puts the frame flush with the right edge of the available area: area right 1919 and
        // frame width 800 give x = 1120.
        w.main->move(area.right() + 1 - w.main->frameGeometry().width(), area.top());
    }

    s.serial_number = read_serial_number(s.settings_file);
    // With no stored serial a search is started and the loop is pumped for search_sn_wait_ms; a
    // serial still empty afterwards leads to the referral.
    if (s.serial_number.isEmpty()) {
        core.session_handlers->search_serial_number();
        wait_pumping(core.settings.search_sn_wait_ms);
        if (stopped())
            return;
        if (s.serial_number.isEmpty()) {
            show_referral();
            return;
        }
    }
    show_login();
}

void Startup::show_referral()
{
    if (stopped())
        return;
    Tf_referral *referral = client_.windows().referral;
    connect(referral, &QDialog::accepted, this, &Startup::show_account_for_registration, Qt::SingleShotConnection);
    referral->setWindowModality(Qt::ApplicationModal);
    referral->show();
}

void Startup::show_account_for_registration()
{
    if (stopped())
        return;
    ClientCore &core = client_.core();
    core.session.account_mode = QStringLiteral("register");
    Tf_my_account *account = client_.windows().my_account;
    connect(
        account, &QDialog::finished, this,
        [this](int) {
            // The account window leads to login once the mode has become "update", and otherwise
            // back to the referral for another try.
            if (client_.core().session.account_mode == u"update")
                show_login();
            else
                show_referral();
        },
        Qt::SingleShotConnection);
    account->setWindowModality(Qt::ApplicationModal);
    account->show();
}

void Startup::show_login()
{
    if (stopped())
        return;
    Tf_login *login = client_.windows().login;
    // The login window shows the serial number that was found.
    login->lbl_SN_value->setText(client_.core().session.serial_number);
    login->setWindowModality(Qt::ApplicationModal);
    login->show();
}

} // namespace dk
