#include "app/upgrade_flow.h"

#include "app/client.h"
#include "core/session/client_core.h"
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
    connect(upgrader_.get(), &Upgrader::failed, this, &UpgradeFlow::on_failed);
    connect(upgrader_.get(), &Upgrader::replaced, this, &UpgradeFlow::on_replaced);
    connect(upgrader_.get(), &Upgrader::progress, window_.get(), &Tf_upgrade::show_progress);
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
}

UpgradeFlow::~UpgradeFlow() = default;

void UpgradeFlow::start()
{
    QString program = settings.program_file;
    if (program.isEmpty() && QCoreApplication::instance())
        program = QCoreApplication::applicationFilePath();
    upgrader_->set_program_file(program);
    const QString url = resolve_update_url(settings, client_.core().session.settings_file);
    if (!url.isEmpty())
        upgrader_->check(QUrl(url));
}

void UpgradeFlow::on_offered(const VersionInfo &offer)
{
    offer_ = offer;
    Tf_welcome_screen *welcome = client_.windows().welcome;
    if (welcome && welcome->isVisible())
        connect(welcome, &QDialog::finished, this, &UpgradeFlow::ask, Qt::SingleShotConnection);
    else
        ask();
}

void UpgradeFlow::ask()
{
    if (client_.core().terminated())
        return;
    window_->show_offer(offer_, upgrader_->can_replace());
    window_->setWindowModality(Qt::ApplicationModal);
    window_->show();
    window_->raise();
}

void UpgradeFlow::on_failed(const QString &reason)
{
    // While the window is up it says what went wrong; otherwise (a check
    // that failed on its own, a download whose window was closed) it is one
    // line in the system log.
    if (window_->isVisible())
        window_->show_failure(reason);
    else
        Q_EMIT client_.core().session.system_log_requested({QStringLiteral("Upgrade: ") + reason + u'.'});
}

void UpgradeFlow::on_replaced()
{
    ClientCore &core = client_.core();
    core.session.quit_requested = true;
    core.terminate();
}

} // namespace dk
