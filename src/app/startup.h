#pragma once

#include <QObject>

namespace dk {

class Client;

// The main window's show sequence, from connecting to the login dialog:
// welcome screen, local files, identifier limits, the serial number (from the
// settings file, from the server, or by registering with a referral code) and
// the login. Every window in it is application-modal without a nested loop;
// the sequence goes on from their signals.
class Startup : public QObject {
    Q_OBJECT
public:
    explicit Startup(Client &client);
    void run();

private:
    void after_welcome();
    void show_referral();
    void show_account_for_registration();
    void show_login();
    bool stopped() const;

    Client &client_;
};

} // namespace dk
