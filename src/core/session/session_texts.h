#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace dk {

// The texts the session subsystem writes, character for character.
namespace session_text {

inline constexpr QStringView application_title = u"DASHER-KEEPERS | MULTIPLAYER PERFORMANCE ROULETTE GAME";
inline constexpr QStringView main_caption = u"Dasher-Keepers Roulette | Multiplayer Performance Game";
inline constexpr QStringView only_one_instance = u"Only one instance of this application may be run at a time!";
inline constexpr QStringView bios_id_too_long = u"Application Error Code: E001. Please contact support.";
inline constexpr QStringView disk_id_too_long = u"Application Error Code: E002. Please contact support.";

inline constexpr QStringView wrong_password = u"Wrong password. Please try again.";
inline constexpr QStringView too_many_users = u"Too Many Users. Access Denied.";
inline constexpr QStringView forgot_password = u"Forgot your password? Click here to reset it.";
inline constexpr QStringView forgot_password_hint = u"Click here to reset your password.";
inline constexpr QStringView log_in = u"LOG IN";
inline constexpr QStringView confirm_exit_login = u"Are you sure you want to Exit?";

inline constexpr QStringView confirm_exit_app = u"Are you sure you want to exit the app?";
inline constexpr QStringView active_game = u"There is an active game. Please exit!";

} // namespace session_text

// The fatal report of login codes "1" (serial number unknown) and "2" (used
// by another account), with or without the settings file deleted.
QStringList serial_number_report(QStringView code, const QString &serial, bool deleted, const QString &settings_file);

// One system-log line per player of a login or logout broadcast.
QString presence_line(QStringView name, bool login);
QString new_player_line(QStringView new_player, QStringView chosen);

// The forced-logout window's notice, line by line.
const QStringList &forced_logout_notice();
QString forced_logout_info(int remaining_seconds);
inline constexpr QStringView forced_logout_info_initial =
    u"The application will automatically close after [insert time period]";

// Cashier balance panels: panel 0..3.
QString deposits_balance_text(const QString &received);
QString winnings_balance_text(const QString &received);
QString referrals_balance_text(const QString &received);
QString withdrawable_balance_text(qint64 withdrawable);

} // namespace dk
