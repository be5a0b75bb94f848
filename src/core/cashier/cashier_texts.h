#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace dk {

// The texts the cashier writes, character for character, and the rules of
// its money fields.
namespace cashier_text {

inline constexpr QStringView invalid_range = u"Selected date range is invalid.";
inline constexpr QStringView search_hint = u"Search - Disabled on Round Start - Enabled on Round Stop";
inline constexpr QStringView search_unavailable =
    u"Search functionality will become available once optimal server conditions are detected. ";
inline constexpr QStringView confirm_add_payment = u"Are you sure you want to Add Payment?";
inline constexpr QStringView confirm_withdrawal = u"Are you sure you want to proceed with the withdrawal request?";
inline constexpr QStringView select_currency = u"Please select Currency Type before proceeding.";
inline constexpr QStringView enter_wallet = u"Please enter a Wallet Address before proceeding.";
inline constexpr QStringView log_cleared =
    u"This is the Deposit / Withdraw Funds Log! Here you will find details of your recent transactions, including "
    u"both deposits and withdraws.";

} // namespace cashier_text

// The tab's fixed help text, line by line.
const QStringList &account_balances_help();

// 71 hyphens between the blocks of the log.
QString log_separator();

// The log block of an add-payment response, by its result code.
QStringList add_payment_log(const QString &payment_id, const QString &code, const QDateTime &at);

// The log lines of a payment-status response. For an approval the old and
// new deposits balances are given as shown.
QStringList payment_status_log(const QString &code, const QString &amount, const QString &old_deposits,
                               const QString &new_deposits);

// What the player asked for with one withdrawal request.
struct WithdrawalRequest {
    QString amount;
    bool external = true;
    QString currency;
    QString wallet;
};

// The log block of a withdrawal response: the panels 0 to 3 before and after
// it, the request as sent, the destination and the result code.
QStringList withdrawal_log(const QDateTime &at, const QStringList &panels_before, const WithdrawalRequest &request,
                           const QString &destination, const QStringList &panels_after, const QString &code);

// The smallest amount that may be withdrawn to a destination.
int withdrawal_minimum(bool external, int external_minimum);

// A whole number, not 0, at least the minimum and at most the withdrawable
// balance.
bool withdrawal_amount_valid(QStringView amount, int minimum, qint64 withdrawable);

// The message that stops a request before it is asked for; empty when none.
QString withdrawal_form_problem(const WithdrawalRequest &request);

// The request line of a withdrawal.
QString withdraw_request(const QString &player_id, const WithdrawalRequest &request);

} // namespace dk
