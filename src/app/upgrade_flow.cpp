#include "app/upgrade_flow.h"

#include "app/client.h"
#include "core/session/client_core.h"
#include "core/upgrade/upgrade_keys.h"
#include "ui/session/welcome_screen.h"
#include "ui/upgrade/upgrade_window.h"
#include "ui/widgets/desktop.h"

#include <QCoreApplication>

namespace dk {

UpgradeFlow::UpgradeFlow(Client &client)
    : client_(client)
{
    upgrader_ = std::make_unique<Upgrader>(QString());
    window_ = std::make_unique<Tf_upgrade>();
    connect(upgrader_.get(), &Upgrader::offered, this, &UpgradeFlow::on_offered);
    connect(upgrader_.get(), &Upgrader::refused, this, &UpgradeFlow::log);
    connect(upgrader_.get(), &Upgrader::failed, this, &UpgradeFlow::on_failed);
    connect(upgrader_.get(), &Upgrader::replaced, this, &UpgradeFlow::on_replaced);
    connect(upgrader_.get(), &Upgrader::progress, window_.get(), &Tf_upgrade::show_progress);
    connect(upgrader_.get(), &Upgrader::accepted, this, [this](const QDateTime &issued) {
        write_newest_issued(client_.core().session.settings_file, issued);
    });
    connect(window_.get(), &Tf_upgrade::upgrade_requested, this, [this] { upgrader_->download(offer_); });
    connect(window_.get(), &Tf_upgrade::download_page_requested, this, [this] {
        client_.desktop().open_url(offer_.page.toString());
        window_->hide();
    });
    // "Later", "Cancel", "Close", Esc and the window's close box: a running
    // download stops, so nothing replaces the program behind the player's back.
    const auto later = [this] {
        if (upgrader_->busy())
            upgrader_->cancel();
        else
            window_->hide();
    };
    connect(window_.get(), &Tf_upgrade::later_requested, this, later);
    connect(window_.get(), &QDialog::rejected, this, later);
    // A seat is taken and given up by the game's messages; the offer follows.
    GameState &game = client_.core().game;
    connect(&game, &GameState::joined_room_changed, this, &UpgradeFlow::on_seat_changed);
    connect(&game, &GameState::rooms_changed, this, &UpgradeFlow::on_seat_changed);
}

UpgradeFlow::~UpgradeFlow() = default;

QList<QByteArray> UpgradeFlow::trusted_keys()
{
    QList<QByteArray> keys = settings.keys;
    for (const QByteArray &k : built_in_upgrade_keys()) {
        if (!keys.contains(k))
            keys.append(k);
    }
    QString file = settings.key_file;
    if (file.isEmpty() && QCoreApplication::instance())
        file = installed_key_file(QCoreApplication::applicationDirPath());
    const KeyFile installed = read_key_file(file);
    if (!installed.problem.isEmpty())
        log(installed.problem);
    for (const QByteArray &k : installed.keys) {
        if (!keys.contains(k))
            keys.append(k);
    }
    return keys;
}

void UpgradeFlow::start()
{
    QString program = settings.program_file;
    if (program.isEmpty() && QCoreApplication::instance())
        program = QCoreApplication::applicationFilePath();
    upgrader_->set_program_file(program);
    // The download lies in the player's own data folder until it is
    // checked, never beside a program other users may run.
    upgrader_->set_download_folder(client_.core().session.application_folder);
    const QList<QByteArray> keys = trusted_keys();
    if (keys.isEmpty()) {
        log(QStringLiteral("this copy knows no signing key, so it never offers an upgrade"));
        return;
    }
    upgrader_->set_trusted_keys(keys);
    const QString settings_file = client_.core().session.settings_file;
    upgrader_->set_newest_issued(read_newest_issued(settings_file));
    const QString url = resolve_update_url(settings, settings_file);
    if (!url.isEmpty())
        upgrader_->check(QUrl(url));
}

bool UpgradeFlow::seated() const
{
    const RoomRecord *room = client_.core().game.joined_record();
    return room && room->is_active();
}

void UpgradeFlow::on_offered(const VersionStatement &offer)
{
    pending_ = offer;
    ask_when_free();
}

void UpgradeFlow::ask_when_free()
{
    if (!pending_ || client_.core().terminated())
        return;
    Tf_welcome_screen *welcome = client_.windows().welcome;
    if (welcome && welcome->isVisible()) {
        connect(welcome, &QDialog::finished, this, &UpgradeFlow::ask_when_free,
                static_cast<Qt::ConnectionType>(Qt::SingleShotConnection | Qt::UniqueConnection));
        return;
    }
    if (seated())
        return; // on_seat_changed asks once the game is over
    ask();
}

void UpgradeFlow::ask()
{
    offer_ = *std::exchange(pending_, std::nullopt);
    put_off_ = false;
    window_->show_offer(offer_, upgrader_->copy_kind());
    window_->setWindowModality(Qt::ApplicationModal);
    window_->show();
    window_->raise();
}

void UpgradeFlow::on_seat_changed()
{
    if (!seated()) {
        ask_when_free();
        return;
    }
    // A join answered while the question was up: the question waits for
    // the end of that game, and so does a download already under way.
    if (!window_->isVisible())
        return;
    pending_ = offer_;
    if (upgrader_->busy()) {
        put_off_ = true;
        upgrader_->cancel();
    }
    window_->hide();
    log(QStringLiteral("Version: %1 is offered again when your game is over").arg(offer_.version_text));
}

void UpgradeFlow::on_failed(const QString &reason)
{
    if (std::exchange(put_off_, false))
        return;
    // While the window is up it says what went wrong; otherwise (a check
    // that failed on its own, a download whose window was closed) it is one
    // line in the system log.
    if (window_->isVisible())
        window_->show_failure(reason);
    else
        log(reason);
}

void UpgradeFlow::log(const QString &reason)
{
    Q_EMIT client_.core().session.system_log_requested({QStringLiteral("Upgrade: ") + reason + u'.'});
}

void UpgradeFlow::on_replaced()
{
    ClientCore &core = client_.core();
    core.session.quit_requested = true;
    core.terminate();
}

} // namespace dk
