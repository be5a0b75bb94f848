#pragma once

#include "core/upgrade/upgrade_settings.h"
#include "core/upgrade/upgrader.h"

#include <QObject>

#include <memory>

namespace dk {

class Client;
class Tf_upgrade;

// The automatic upgrade of one client: after start-up has begun, it asks
// the operator's site for the current version on its own, without holding
// up the welcome screen or the login; a newer version is offered once the
// welcome screen has closed. Replacing the program ends the client with
// quit_requested set.
class UpgradeFlow : public QObject {
    Q_OBJECT
public:
    explicit UpgradeFlow(Client &client);
    ~UpgradeFlow() override;

    // Set before start().
    UpgradeSettings settings;

    void start();

    Upgrader &upgrader() { return *upgrader_; }
    Tf_upgrade *window() { return window_.get(); }

private:
    void on_offered(const VersionInfo &offer);
    void ask();
    void on_failed(const QString &reason);
    void on_replaced();

    Client &client_;
    std::unique_ptr<Upgrader> upgrader_;
    std::unique_ptr<Tf_upgrade> window_;
    VersionInfo offer_;
};

} // namespace dk
