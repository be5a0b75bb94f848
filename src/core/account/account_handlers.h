#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

namespace dk {

class ClientCore;

// What the "My Profile" form sends with "qz_update_register_my_account&".
struct AccountForm {
    QString mode;          // "register" or "update"
    QString serial_number; // ignored in "register" mode
    QString player_name;
    bool name_locked = false;
    QString email;
    QString my_email;      // the address the server holds
    QString password;
    QString note;
    QString referral_code; // "register" mode only
    QString machine_id_bios;
    QString machine_id_disk;
};

// The account subsystem's requests and the handlers of their responses:
// live name and e-mail checks, registration and update, referral code,
// password reset, and the avatar download. Windows follow the signals.
class AccountHandlers : public QObject {
    Q_OBJECT
public:
    explicit AccountHandlers(ClientCore &core);

    static QString account_request(const AccountForm &form);

    // Each returns whether a request was sent.
    bool check_player_name(const QString &name);
    bool check_email(const QString &name, const QString &email);
    // Registers or updates; in "register" mode the serial number is cleared
    // first and the referral code is the one last accepted.
    void send_account(AccountForm form);
    void check_referral_code(const QString &code);
    void reset_password(const QString &name, const QString &email);
    // "qz_upload_avatar&" with the own avatar: the bytes of its JPEG file
    // and their digest, between tags instead of "^" separators.
    void upload_avatar(QByteArrayView jpeg);
    static QString avatar_upload_request(const QString &player, QByteArrayView jpeg);

    // Set while a registration or update is in flight: no live checks then.
    bool account_request_pending = false;
    // The referral code last sent for checking; a registration carries it.
    QString referral_code;

    static QStringList account_failure_report(const QString &code);
    // A registration answered "0" without a usable serial number.
    static QStringList registered_without_serial_number_report();

Q_SIGNALS:
    void player_name_checked(bool free);
    void email_checked(bool free);
    void account_saved();
    void account_failed(bool name_valid, bool email_valid);
    void referral_checked(bool accepted);
    // "0" refused, "1" reset (with the new password).
    void password_reset_answered(const QString &code, const QString &password);
    // "0" the server keeps the avatar; anything else it refused.
    void avatar_upload_answered(const QString &code);

private:
    void on_check_player_name(const QString &line);
    void on_check_email(const QString &line);
    void on_account(const QString &line);
    void on_referral(const QString &line);
    void on_reset_password(const QString &line);

    ClientCore &core_;
    QString pending_email_;
};

} // namespace dk
