#pragma once

#include <QObject>
#include <QString>

namespace dk {

class ClientCore;
class SessionState;

// The handlers of this subsystem's incoming messages and its requests:
// the serial-number search, the login, the logout, the presence broadcasts
// and the forced logout. Made once per client; binds each of its message
// names to the client's dispatcher.
class SessionHandlers : public QObject {
    Q_OBJECT
public:
    explicit SessionHandlers(ClientCore &core);

    // "qz_search_sn&" with the two machine identifiers.
    void search_serial_number();
    // "qz_get_user_login_status&": may the player log in now?
    void request_login_status();
    // "qz_user_login&" with the serial number, the password digest and the
    // machine identifiers.
    void send_login();
    // "qz_user_logout&" with the player's id; no answer is awaited.
    void send_logout();

    static QString login_request(const SessionState &session);

Q_SIGNALS:
    // The server makes the player wait this many seconds before asking again.
    void login_wait(int seconds);
    // Login refused with code "3" (wrong password) or "4" (too many users).
    void login_refused(const QString &code);
    void forced_logout_ordered();
    // The own avatar was asked for; the main window looks again in a second.
    void own_avatar_download_started();

private:
    void on_search_sn(const QString &line);
    void on_login_status(const QString &line);
    void on_login(const QString &line);
    void on_presence(const QString &line, bool login);
    void on_new_player(const QString &line);

    ClientCore &core_;
};

} // namespace dk
