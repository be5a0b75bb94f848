/*
 * Builds the cashier's fixed texts: the help lines, the log blocks for add-payment, payment-status
 * and withdrawal responses, and the checks and request line of a withdrawal. Result codes arrive
 * as strings and are compared literally, so only the exact texts "0" to "3" choose a branch. The
 * functions do not call one another, apart from the log builders using the separator. The only
 * state is the help list, built once.
 */
#include "core/cashier/cashier_texts.h"

#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

namespace dk {

const QStringList &account_balances_help()
{
    // A function-local static is built on the first call, and C++ makes that build happen once
    // even across threads. The returned reference stays valid for the whole program.
    static const QStringList lines = {
        QStringLiteral("'Deposits Balance' account is used for purchasing game tickets."),
        QStringLiteral("'Winnings Balance' account contains funds obtained from winnings."),
        QStringLiteral("'Referrals Balance' account contains funds obtained from referrals earnings."),
        QStringLiteral("'Withdrawable Balance' account holds funds available for withdrawal."),
    };
    return lines;
}

QString log_separator()
{
    // Uses the QString(count, char) constructor, so the separator is exactly 71 '-' characters
    // with no line break.
    return QString(71, u'-');
}

QStringList add_payment_log(const QString &payment_id, const QString &code, const QDateTime &at)
{
    // Each block opens with an empty line, then the start time framed by separators. The format
    // uses "hh", which gives a two-digit hour such as 14 when there is no AM/PM marker.
    QStringList lines = {QString(), log_separator(),
                         QStringLiteral("Add Payment Request Initiated at: ") +
                             at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                         log_separator()};
    const QString id = QStringLiteral("The Payment ID: ") + payment_id;
    const QString wait = QStringLiteral("Please wait while the payment request is being processed...");
    // Codes "1" and "3" produce the same "already used" text. "2" means the payment is already
    // queued and "0" means it was just queued. Any other code, including an empty one, logs only
    // the wait line after the header.
    if (code == u"1" || code == u"3")
        lines << id + QStringLiteral(" has already been used.")
              << QStringLiteral("Please enter a different payment to increase your gaming balance.");
    else if (code == u"2")
        lines << id + QStringLiteral(" is already in the payment wait queue.") << wait;
    else if (code == u"0")
        lines << id + QStringLiteral(" has been added to the payment queue.") << wait;
    else
        lines << wait;
    return lines;
}

QStringList payment_status_log(const QString &code, const QString &amount, const QString &old_deposits,
                               const QString &new_deposits)
{
    // Only an approval uses amount and the two balances. They are inserted exactly as passed,
    // without any parsing or formatting.
    if (code == u"0")
        return {QStringLiteral("The payment was approved."),
                QStringLiteral("Your gaming account was topped up with ") + amount + QStringLiteral(" tokens."),
                QStringLiteral("Old Deposits Balance: ") + old_deposits + QStringLiteral(" tokens."),
                QStringLiteral("New Deposits Balance: ") + new_deposits + QStringLiteral(" tokens.")};
    if (code == u"1")
        return {QStringLiteral("The payment has declined.")};
    if (code == u"2")
        return {QStringLiteral("Your payment request is still pending. Please try again later.")};
    if (code == u"3")
        return {QStringLiteral("The payment was not found.")};
    // An unrecognised code yields no lines, so the caller has nothing to log for that response.
    return {};
}

QStringList withdrawal_log(const QDateTime &at, const QStringList &panels_before, const WithdrawalRequest &request,
                           const QString &destination, const QStringList &panels_after, const QString &code)
{
    // The server's destination decides first: "ext" forces the external texts and "in" forces the
    // internal ones. Any other value, for example an empty one, falls back to the request's own
    // flag. So destination "" with request.external true is treated as external.
    const bool external = destination == u"ext" || (destination != u"in" && request.external);
    QStringList lines = {QString(), log_separator(),
                         QStringLiteral("Withdrawal Request Initiated at: ") +
                             at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                         log_separator(), QStringLiteral("Account Balances Before Withdrawal Request:")};
    // The panel lines are copied in as given, one list entry per line.
    lines << panels_before;
    lines << QString() << QStringLiteral("Withdrawal Request Details:")
          << QStringLiteral("Amount to withdraw: ") + request.amount;
    if (external)
        lines << QStringLiteral("Withdrawal Destination: My Crypto Wallet")
              << QStringLiteral("Currency Type: ") + request.currency
              << QStringLiteral("Wallet Address: ") + request.wallet;
    else
        lines << QStringLiteral("Withdrawal Destination: My Deposits Balance Account");
    lines << QString() << QStringLiteral("Account Balances After Withdrawal Request:");
    lines << panels_after;
    lines << QString();
    // Codes "0" and "1" both count as accepted, and the note that follows depends on the
    // destination. For any code other than "0" to "2", the block ends with the empty line and no
    // outcome.
    if (code == u"0" || code == u"1") {
        if (external)
            lines << QStringLiteral("Withdrawal Request In Progress...") << QString()
                  << QStringLiteral(
                         "NOTE: Payments are processed daily between 14:00 and 16:00 Central European Time (CET). If "
                         "you notice any errors after submitting a withdrawal request, please contact us before we "
                         "proceed with the payments.");
        else
            lines << QStringLiteral("Withdrawal Request Processed.");
    } else if (code == u"2") {
        lines << QStringLiteral("Withdrawal Request Declined.") << QString()
              << QStringLiteral(
                     "Error: The Withdrawable Balance on your side does not match the Withdrawable Balance from the "
                     "server. We updated your Withdrawable Balance as on our server. If you consider something is "
                     "wrong on our side please contact support for assistance.");
    }
    return lines;
}

int withdrawal_minimum(bool external, int external_minimum)
{
    // Internal transfers always have a minimum of 1. Only external ones take the configured
    // minimum.
    return external ? external_minimum : 1;
}

bool withdrawal_amount_valid(QStringView amount, int minimum, qint64 withdrawable)
{
    for (QChar c : amount) {
        // isDigit also accepts non-ASCII digits, and the > '9' test rejects them. Only 0-9 pass,
        // so a sign, spaces or a decimal point fail before any parsing.
        if (!c.isDigit() || c.unicode() > u'9')
            return false;
    }
    const auto value = to_int64(amount);
    // A text that to_int64 cannot turn into a number is rejected. Examples: "5" with minimum 10
    // fails, and "10" with withdrawable 8 fails.
    return value && *value != 0 && *value >= minimum && *value <= withdrawable;
}

QString withdrawal_form_problem(const WithdrawalRequest &request)
{
    // Only external requests need a currency and a wallet. Currency is checked first, so at most
    // one message comes back even when both are missing.
    if (request.external && request.currency.isEmpty())
        return cashier_text::select_currency.toString();
    if (request.external && request.wallet.isEmpty())
        return cashier_text::enter_wallet.toString();
    return {};
}

QString withdraw_request(const QString &player_id, const WithdrawalRequest &request)
{
    // Fields are sent in this order: player, amount, "ext" or "in", currency, wallet. An internal
    // request sends the empty marker for currency and wallet even when the request still holds
    // values for them.
    return request_line(u"qz_withdraw&",
                        {or_empty_marker(player_id), or_empty_marker(request.amount),
                         request.external ? QStringLiteral("ext") : QStringLiteral("in"),
                         request.external ? or_empty_marker(request.currency) : kEmptyMarkerText,
                         request.external ? or_empty_marker(request.wallet) : kEmptyMarkerText});
}

} // namespace dk
