#include "app/client.h"

#include "app/default_services.h"
#include "app/startup.h"
#include "app/upgrade_flow.h"
#include "core/session/client_core.h"
#include "core/session/local_files.h"
#include "core/session/machine_ids.h"
#include "ui/account/my_account.h"
#include "ui/account/password_reset.h"
#include "ui/account/referral.h"
#include "ui/account/set_my_avatar.h"
#include "ui/admin/admin_module.h"
#include "ui/admin/games.h"
#include "ui/cashier/cashier.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/game/my_dashboard.h"
#include "ui/game/show_avatar.h"
#include "ui/game/show_avatars.h"
#include "ui/net/info_window.h"
#include "ui/net/notification_window.h"
#include "ui/rng/game_verification_window.h"
#include "ui/rng/rng_tester.h"
#include "ui/session/forced_logout.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"
#include "ui/session/options_window.h"
#include "ui/session/welcome_screen.h"
#include "ui/table/enter_bet.h"
#include "ui/table/numbers_stats.h"
#include "ui/table/roulette_window.h"
#include "ui/table/table_limits.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/screen_fit.h"

#include <QCoreApplication>
#include <QLocale>

namespace dk {

Client::Client(ClientSettings settings, ClientServices services, QObject *parent)
    : QObject(parent)
{
    if (!services.sound) {
        own_sound_ = make_platform_sound();
        services.sound = own_sound_.get();
    }
    if (!services.machine_ids) {
        own_machine_ids_ = make_platform_machine_ids();
        services.machine_ids = own_machine_ids_.get();
    }
    if (!services.desktop) {
        own_desktop_ = std::make_unique<QtDesktop>();
        services.desktop = own_desktop_.get();
    }
    desktop_ = services.desktop;
    core_ = std::make_unique<ClientCore>(std::move(settings), *services.sound, *services.machine_ids);
    prepare_session();
    if (auto *qt_desktop = dynamic_cast<QtDesktop *>(own_desktop_.get()))
        qt_desktop->set_save_folder(core_->session.logs_folder);
    if (auto *qt_sound = dynamic_cast<QtSound *>(own_sound_.get())) {
        QStringList files;
        for (const QString &f : shipped_sound_files())
            files << core_->session.application_folder + f;
        qt_sound->preload(files);
    }
    ui_ = std::make_unique<UiContext>(UiContext{*core_, windows_, *desktop_});
    create_windows();
    // Every window comes up within its screen, a 1366 x 768 laptop's too.
    auto *fitter = new ScreenFitter(this);
    for (QWidget *w : all_windows_)
        w->installEventFilter(fitter);
    // Overlays made by any window's constructor take the mask too.
    windows_.options->apply_mask();
    // Every picture place shows its default picture until the game data
    // and the login fill it, never an empty frame.
    for (int room = 0; room < kRoomCount; ++room) {
        Q_EMIT core_->game.leaders_changed(room);
        Q_EMIT core_->game.last_join_changed(room);
    }
    Q_EMIT core_->session.own_avatar_changed();
    Q_EMIT core_->session.lover_changed();

    connect(core_.get(), &ClientCore::report_requested, this,
            [this](const QStringList &lines, bool fatal, bool modal) { windows_.info->report(lines, fatal, modal); });
    connect(windows_.info, &Tf_info::terminate_requested, core_.get(), &ClientCore::terminate);
    connect(core_.get(), &ClientCore::terminate_requested, this, [this] {
        for (QWidget *w : all_windows_)
            w->hide();
        Q_EMIT ended(windows_.info->fatal() ? 1 : 0);
    });
    startup_ = std::make_unique<Startup>(*this);
    upgrade_ = std::make_unique<UpgradeFlow>(*this);
}

Client::~Client()
{
    upgrade_.reset();
    startup_.reset();
    // Windows go before the core they refer to; the main window last, as it
    // was made first.
    for (auto it = all_windows_.rbegin(); it != all_windows_.rend(); ++it)
        delete *it;
    all_windows_.clear();
    core_.reset();
}

void Client::prepare_session()
{
    // Fixed for the whole run, whatever the player's locale says: amounts
    // travel and show with "." and no group separators, and the short date
    // format is "yyyy-MM-dd" (date fields and QLocale().toString(date,
    // QLocale::ShortFormat) show it). English (Canada) is the locale with
    // exactly these conventions.
    QLocale formats(QLocale::English, QLocale::Canada);
    formats.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(formats);
    SessionState &s = core_->session;
    // The serial number, the game logs and the avatars are the player's
    // business only, whichever part of the client writes them.
    keep_new_files_private();
    const QString program_folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const bool own_folder = core_->settings.home_dir.isEmpty();
    set_local_files(s, resolve_application_folder(core_->settings.home_dir, default_application_folder()));
    // The options window reads its file and may start the background sound
    // while the windows are made, so the files must be in place first.
    make_local_folders(s);
    if (own_folder) {
        make_private(s.application_folder);
        adopt_files_beside_program(program_folder, s.application_folder);
    }
    install_missing_files(shipped_files_folder(program_folder), s.application_folder);
    s.machine_id_bios = clean_machine_id(core_->machine_ids.bios_serial());
    s.machine_id_disk = clean_machine_id(core_->machine_ids.disk_serial(s.application_folder));
    s.quit_requested = false;
    s.logged_in = false;
    core_->game.joined_room = kEmptyMarkerText;
    core_->lovers.reset();
}

template <typename W>
W *Client::make_window()
{
    auto *w = new W(*ui_);
    all_windows_.push_back(w);
    return w;
}

void Client::create_windows()
{
    windows_.main = make_window<Tf_main>();
    windows_.info = new Tf_info;
    all_windows_.push_back(windows_.info);
    windows_.login = make_window<Tf_login>();
    windows_.password_reset = make_window<Tf_password_reset>();
    windows_.referral = make_window<Tf_referral>();
    windows_.my_account = make_window<Tf_my_account>();
    windows_.my_dashboard = make_window<Tf_my_dashboard>();
    windows_.set_my_avatar = make_window<Tf_set_my_avatar>();
    windows_.roulette = make_window<Tf_roulette>();
    windows_.enter_bet = make_window<Tf_enter_bet>();
    windows_.game_entry_confirmation = make_window<Tf_game_entry_confirmation>();
    windows_.table_limits = make_window<Tf_roulette_table_limits>();
    windows_.numbers_stats = make_window<Tf_random_numbers_stats>();
    windows_.rng_tester = make_window<Tf_rng_tester>();
    windows_.cashier = make_window<Tf_cashier>();
    windows_.games = make_window<Tf_games>();
    windows_.admin = make_window<Tf_admin_module>();
    windows_.game_verification = make_window<Tf_game_verification>();
    windows_.show_avatar = make_window<Tf_show_avatar>();
    windows_.show_avatars = make_window<Tf_show_avatars>();
    windows_.options = make_window<Tf_options>();
    windows_.forced_logout = make_window<Tf_forced_logout>();
    windows_.notification = new Tf_notification;
    all_windows_.push_back(windows_.notification);
    windows_.welcome = make_window<Tf_welcome_screen>();
}

void Client::start()
{
    startup_->run();
    upgrade_->start();
}

} // namespace dk
