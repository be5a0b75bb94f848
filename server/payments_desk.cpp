/*
 * Answers the operator's withdrawal commands through the bank. run() maps a command word to either
 * a listing of the queue or the settling of one withdrawal as processed or declined. It returns
 * nullopt for any word it does not know, so the caller can try other handlers. Every answer is
 * ready-made console text.
 */
#include "server/payments_desk.h"

#include "server/net/wire_line.h"
#include "server/store/bank.h"

#include <QStringList>

namespace dk::srv {

QString PaymentsDesk::help()
{
    return QStringLiteral("withdrawals | process ID | decline ID");
}

std::optional<QString> PaymentsDesk::run(const QString &command, const QString &rest)
{
    if (command == u"withdrawals")
        return list_queue();
    if (command == u"process")
        return settle(rest, true);
    if (command == u"decline")
        return settle(rest, false);
    return std::nullopt;
}

QString PaymentsDesk::list_queue()
{
    const QList<QueuedWithdrawal> queue = bank_.withdrawal_queue();
    if (queue.isEmpty())
        return QStringLiteral("no withdrawals waiting");
    QStringList lines = {QStringLiteral("%1 withdrawal(s) waiting (ID, player, tokens, currency, wallet, requested):")
                             .arg(queue.size())};
    for (const QueuedWithdrawal &w : queue) {
        lines << QStringLiteral("%1  %2  %3  %4  %5  %6")
                     .arg(w.id)
                     .arg(w.player, money_text(w.cents), w.currency, w.wallet, w.requested_at);
    }
    return lines.join(u'\n');
}

QString PaymentsDesk::settle(const QString &rest, bool processed)
{
    bool ok = false;
    // Empty, non-numeric or multi-word text fails the conversion and gets the usage line.
    const qint64 id = rest.trimmed().toLongLong(&ok);
    if (!ok)
        return processed ? QStringLiteral("usage: process ID") : QStringLiteral("usage: decline ID");
    QueuedWithdrawal w;
    // w is filled by the bank and read only after Done.
    switch (bank_.settle_withdrawal(id, processed, &w)) {
    case Bank::Settle::Done:
        break;
    case Bank::Settle::NotWaiting:
        return QStringLiteral("withdrawal %1 is not waiting (unknown, already processed or declined)").arg(id);
    case Bank::Settle::Failed:
        return QStringLiteral("withdrawal %1 could not be recorded; nothing changed").arg(id);
    }
    if (processed)
        return QStringLiteral("withdrawal %1 of %2 tokens to %3 marked processed").arg(id).arg(money_text(w.cents), w.player);
    // Declining produces this message, while processing produces the one above.
    return QStringLiteral("withdrawal %1 declined; %2 tokens returned to %3's winnings")
        .arg(id)
        .arg(money_text(w.cents), w.player);
}

} // namespace dk::srv
