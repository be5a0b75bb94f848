#pragma once

#include <QObject>

namespace dk {

class Client;

// The main window's show sequence, from connecting to the login dialog.
class Startup : public QObject {
    Q_OBJECT
public:
    explicit Startup(Client &client);
    void run();

private:
    Client &client_;
};

} // namespace dk
