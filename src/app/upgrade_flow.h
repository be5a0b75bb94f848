#pragma once

#include "core/upgrade/upgrade_settings.h"
#include "core/upgrade/upgrader.h"

#include <QObject>

#include <memory>
#include <optional>

namespace dk {

class Client;
class Tf_upgrade;

// The automatic upgrade of one client: after start-up has begun, it reads
// the operator's signed version statement on its own, without holding up
// the welcome screen or the login. A newer version is offered once the
// welcome screen has closed and the player holds no seat in a game that is
// still on; a portable copy may replace itself, an installed one only says
// where the new version is. Replacing the program ends the client with
// quit_requested set. Whatever is refused or fails is one line in the
// system log (or said in the upgrade window while it is up).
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
    // Whether the player holds a seat in a game that has not ended (tickets
    // bought or rounds running): an upgrade would end the client mid-game.
    bool seated() const;

private:
    QList<QByteArray> trusted_keys();
    void on_offered(const VersionStatement &offer);
    void ask_when_free();
    void ask();
    void on_seat_changed();
    void on_failed(const QString &reason);
    void on_replaced();
    void log(const QString &reason);

    Client &client_;
    std::unique_ptr<Upgrader> upgrader_;
    std::unique_ptr<Tf_upgrade> window_;
    // The offer not yet put to the player (waiting for the welcome screen
    // or for the end of the player's game).
    std::optional<VersionStatement> pending_;
    VersionStatement offer_;
    bool put_off_ = false; // a download stopped because the player took a seat
};

} // namespace dk
