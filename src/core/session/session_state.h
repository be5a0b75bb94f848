#pragma once

#include "core/net/wire_text.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace dk {

// The player's session: who is playing on this machine, written by start-up,
// login and the account windows, read everywhere.
class SessionState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Files and folders (each folder path ends with "/").
    QString application_folder;
    QString settings_file; // "PLAYER"/"SN"
    QString options_file;  // "Sound"
    QString logs_folder;
    QString avatars_folder;

    QString machine_id_bios = kEmptyMarkerText;
    QString machine_id_disk = kEmptyMarkerText;
    QString serial_number;
    QString account_mode; // "register" or "update"
    bool quit_requested = false;

    QString my_player_id;
    QString my_player_name;
    QString my_password; // as typed, for the digest and the account window
    QString my_email;
    QString my_note; // the account's note, visible to the administrator only
    bool is_admin = false;
    bool logged_in = false;

    // The own lover; empty when none ("Not Set" on the account window).
    QString my_lover;

    int fun_room_credit = 0;
    double deposits_balance = 0;
    double winnings_balance = 0;
    double referrals_balance = 0;
    // The balances as the server last wrote them, shown verbatim.
    QString deposits_text = QStringLiteral("0");
    QString winnings_text = QStringLiteral("0");
    QString referrals_text = QStringLiteral("0");

    // Only whole tokens can be withdrawn. The balances are the server's
    // numbers: one past what 64 bits hold, or not a number at all, is held
    // to the range rather than converted out of it.
    qint64 withdrawable_balance() const
    {
        constexpr double kLimit = 9.0e18;
        const double whole = std::trunc(winnings_balance + referrals_balance);
        if (std::isnan(whole))
            return 0;
        return qint64(std::clamp(whole, -kLimit, kLimit));
    }

Q_SIGNALS:
    void login_completed();
    void balances_changed();
    void lover_changed();
    // The own avatar file was written or replaced: every mirror reloads it.
    void own_avatar_changed();
    // Lines for the main window's system log, added as one batch.
    void system_log_requested(const QStringList &lines);
    // "Users: " + the count as the last login or logout broadcast sent it.
    void users_online_changed(const QString &received);
    void serial_number_changed();
};

} // namespace dk
