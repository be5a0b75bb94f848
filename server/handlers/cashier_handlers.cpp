// The cashier: history searches, payments and withdrawals.

#include "core/net/wire_text.h"
#include "server/handlers/handlers.h"
#include "server/name_rules.h"
#include "server/net/client_session.h"
#include "server/net/request.h"
#include "server/net/wire_line.h"
#include "server/server_context.h"
#include "server/server_options.h"
#include "server/store/bank.h"
#include "server/store/records.h"

#include <QDate>

namespace dk::srv {
namespace {

// A response line must stay under what a client reads of one line.
constexpr qsizetype kMaxPayload = 60'000;

// The records arrive by value so they can be cut down here. The trimming counts each record's text
// plus 16 and keeps only the records before the one that crosses kMaxPayload.
void send_records(ClientSession &session, QStringView command, QList<QStringList> records)
{
    const qsizetype all = records.size();
    qsizetype bytes = 0;
    qsizetype keep = 0;
    for (; keep < records.size(); ++keep) {
        bytes += record_text(records[keep]).size() + 16;
        // A first record that alone crosses the cap leaves none, answered as "0 of N".
        if (bytes > kMaxPayload)
            break;
    }
    records = records.mid(0, keep);
    // The count shows "kept of all" only when records were left off; otherwise it is the plain
    // total, "0" for an empty list.
    const QString count = keep < all ? QStringLiteral("%1 of %2").arg(keep).arg(all) : QString::number(all);
    session.send(WireLine(command).add_records(records).add(count));
}

// True only for a number that parses, is non-zero and equals the session's account id; zero is
// refused even when the session's id is zero.
bool own_id(ClientSession &session, const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok && id != 0 && id == session.account_id;
}

} // namespace

void handle_history_search(ServerContext &ctx, ClientSession &session, const Request &r)
{
    // The reply name drops the trailing '&' and appends "_responce", so "qz_get_deposits&" is
    // answered as "qz_get_deposits_responce".
    const QString reply = r.command.chopped(1) + QStringLiteral("_responce");
    const QDate from = QDate::fromString(r.value(2), QStringLiteral("yyyy-MM-dd"));
    const QDate to = QDate::fromString(r.value(3), QStringLiteral("yyyy-MM-dd"));
    QList<QStringList> records;
    // Only the connection's own account name and a valid, ordered date range get a search.
    // Anything else, or a command matching no branch below, still gets an answer, with no records
    // and count "0".
    if (r.value(1) == session.account_name && from.isValid() && to.isValid() && from <= to) {
        const qint64 id = session.account_id;
        const QString &c = r.command;
        if (c == u"qz_get_deposits&")
            records = ctx.records.deposits(id, from, to);
        else if (c == u"qz_get_tickets&")
            records = ctx.records.tickets(id, from, to);
        else if (c == u"qz_get_referrals&")
            records = ctx.records.referrals(id, from, to);
        else if (c == u"qz_get_referral_earnings&")
            records = ctx.records.referral_earnings(id, from, to);
        else if (c == u"qz_get_fans&")
            records = ctx.records.fans(id, from, to);
        else if (c == u"qz_get_winnings&")
            records = ctx.records.winnings(id, from, to);
        else if (c == u"qz_get_withdraws&")
            records = ctx.records.withdraws(id, from, to);
    }
    send_records(session, reply, records);
}

void handle_add_payment(ServerContext &ctx, ClientSession &session, const Request &r)
{
    // A name other than the session's own gets no answer at all.
    if (r.value(1) != session.account_name)
        return;
    const QString payment = r.value(2);
    // An unknown Payment ID is queued like any other and reported as not
    // found when the client asks for its status.
    QString code = QStringLiteral("0");
    // A newly queued card and an unknown Payment ID both answer "0".
    switch (ctx.bank.queue_card(session.account_id, payment)) {
    case Bank::Card::Queued:
    case Bank::Card::Unknown:
        break;
    case Bank::Card::AlreadyQueued:
        code = QStringLiteral("2");
        break;
    case Bank::Card::Used:
        code = QStringLiteral("1");
        break;
    }
    session.send(WireLine(u"qz_add_payment_responce").add(payment).add(code));
}

void handle_payment_status(ServerContext &ctx, ClientSession &session, const Request &r)
{
    if (!own_id(session, r.value(1)))
        return;
    const QString payment = r.value(2);
    qint64 cents = 0;
    QString code;
    // redeem_card fills cents. The status maps to "0" approved, "1" declined, "2" pending and "3"
    // not found.
    switch (ctx.bank.redeem_card(session.account_id, payment, &cents)) {
    case Bank::CardStatus::Approved:
        code = QStringLiteral("0");
        break;
    case Bank::CardStatus::Declined:
        code = QStringLiteral("1");
        break;
    case Bank::CardStatus::Pending:
        code = QStringLiteral("2");
        break;
    case Bank::CardStatus::NotFound:
        code = QStringLiteral("3");
        break;
    }
    session.send(WireLine(u"qz_get_payment_status_responce").add(payment).add_money(cents).add(code));
}

void handle_withdraw(ServerContext &ctx, ClientSession &session, const Request &r)
{
    // A request for any other account id gets no answer.
    if (!own_id(session, r.value(1)))
        return;
    bool ok = false;
    const qint64 amount = r.value(2).toLongLong(&ok);
    const QString destination = r.value(3);
    const QString currency = value_or_empty(r.value(4));
    const QString wallet = value_or_empty(r.value(5));
    const Balances before = ctx.bank.balances(session.account_id);
    // Balances are in cents and the amount asked for is in whole units, so the sum is truncated.
    // For example, 1050 + 275 cents allows at most 13; an accepted amount is multiplied by 100 for
    // the bank.
    const qint64 withdrawable = (before.winnings + before.referrals) / 100;
    bool accepted = ok && amount >= 1 && amount <= withdrawable && amount <= 100'000'000;
    // An external withdrawal also needs the minimum amount, a wallet text of at most 128
    // characters and a currency from the '|'-separated list. An internal one has only the general
    // limits, and any other destination is refused.
    if (destination == u"ext") {
        accepted = accepted && amount >= ctx.options.min_withdrawal && !wallet.isEmpty() &&
                   valid_free_text(wallet, 128) && ctx.options.currencies.split(u'|').contains(currency);
    } else if (destination != u"in") {
        accepted = false;
    }
    // The bank can still refuse what passed the checks here.
    if (accepted)
        accepted = ctx.bank.withdraw(session.account_id, amount * 100, destination, currency, wallet);
    // Balances are read again so the answer shows them whether or not anything moved.
    const Balances after = ctx.bank.balances(session.account_id);
    WireLine line(u"qz_withdraw_responce");
    // "1" is an accepted internal transfer, "0" an accepted external one and "2" a refusal.
    line.add(accepted ? (destination == u"in" ? u"1" : u"0") : u"2").add(destination);
    line.add_money(after.deposits).add_money(after.winnings).add_money(after.referrals);
    session.send(line);
}

} // namespace dk::srv
