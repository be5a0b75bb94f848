/*
 * Moves money between accounts and the ledger tables: tickets bought, refunded and settled,
 * deposits, payment cards and withdrawals. Buying, refunding, settlement, deposits, redemption and
 * withdrawals each run in a Transaction and return at the first failed step, before commit. Many
 * of these steps guard a balance or a state in the UPDATE's WHERE clause and then check changes(),
 * so a second caller finds nothing left to change. A ticket's status is 0 while held, 1 once
 * refunded and 2 once settled. open_rooms lists the rooms that may still hold tickets: buy_ticket
 * adds a room, record_room drops it once nothing is held, and refund_all_held refunds every held
 * ticket and empties the list.
 */
#include "server/store/bank.h"

#include "server/store/database.h"
#include "server/store/row_batch.h"
#include "server/store/timestamps.h"

#include <QHash>
#include <QMap>
#include <QRandomGenerator>

namespace dk::srv {

Bank::Buy Bank::buy_ticket(qint64 account_id, const QString &game_id, const QString &room, qint64 price_cents,
                           bool fun_room, qint64 lover_id, qint64 referrer_id, qint64 *ticket_id)
{
    Transaction tx(db_);
    {
        // The charge happens only when the balance covers it: a Fun Room ticket costs one fun
        // credit, and any other ticket costs price_cents from deposits. With the ?1/?2 numbering,
        // both statements take the account as parameter 1.
        Statement pay =
            fun_room ? db_.prepare("UPDATE accounts SET fun_credit = fun_credit - 1 WHERE id = ? AND fun_credit >= 1")
                     : db_.prepare("UPDATE accounts SET deposits_cents = deposits_cents - ?2 WHERE id = ?1 AND "
                                   "deposits_cents >= ?2");
        pay.bind(1, account_id);
        if (!fun_room)
            pay.bind(2, price_cents);
        if (!pay.run())
            return Buy::Failed;
    }
    // No changed row means too little balance, or no such account; that is reported as NoFunds,
    // and the transaction is left uncommitted.
    if (db_.changes() != 1)
        return Buy::NoFunds;
    qint64 id = 0;
    {
        Statement ins = db_.prepare("INSERT INTO tickets (account_id, game_id, room, price_cents, fun_units, lover_id, "
                                    "referrer_id, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?) RETURNING id");
        // fun_units records what a refund gives back: a Fun Room ticket stores price 0 and one
        // unit, and any other ticket stores its price and no unit.
        ins.bind(1, account_id).bind(2, game_id).bind(3, room).bind(4, fun_room ? 0 : price_cents);
        ins.bind(5, fun_room ? 1 : 0).bind_id(6, lover_id).bind_id(7, referrer_id).bind(8, now_text());
        if (!ins.next())
            return Buy::Failed;
        id = ins.int64(0);
    }
    {
        // The room may hold tickets now: a restart finds them through it.
        Statement open = db_.prepare("INSERT INTO open_rooms (game_id, room) VALUES (?, ?) ON CONFLICT DO NOTHING");
        if (!open.bind(1, game_id).bind(2, room).run())
            return Buy::Failed;
    }
    if (!tx.commit())
        return Buy::Failed;
    // *ticket_id is set only after the commit succeeds.
    if (ticket_id)
        *ticket_id = id;
    return Buy::Ok;
}

bool Bank::refund_ticket(qint64 ticket_id)
{
    Transaction tx(db_);
    qint64 account = 0, price = 0, units = 0;
    {
        // Only a held ticket (status 0) is refunded; an unknown id or a closed ticket returns
        // false.
        Statement s = db_.prepare("SELECT account_id, price_cents, fun_units FROM tickets WHERE id = ? AND status = 0");
        s.bind(1, ticket_id);
        if (!s.next())
            return false;
        account = s.int64(0);
        price = s.int64(1);
        units = s.int64(2);
    }
    {
        // Refunded once: a ticket another refund took first is not paid again.
        Statement mark = db_.prepare("UPDATE tickets SET status = 1, closed_at = ? WHERE id = ? AND status = 0");
        mark.bind(1, now_text()).bind(2, ticket_id);
        // changes() of 1 shows that this call closed the ticket; 0 means another refund closed it
        // between the read and the update.
        if (!mark.run() || db_.changes() != 1)
            return false;
    }
    // Gives back both the price and the units. As buy_ticket stores them, one of the two is zero.
    Statement back = db_.prepare(
        "UPDATE accounts SET deposits_cents = deposits_cents + ?, fun_credit = fun_credit + ? WHERE id = ?");
    back.bind(1, price).bind(2, units).bind(3, account);
    if (!back.run())
        return false;
    return tx.commit();
}

int Bank::refund_all_held()
{
    // One transaction for all of them, each buyer credited once: a full
    // house left thousands of tickets held, and the server that takes over
    // must not spend seconds on one commit per ticket before it listens.
    Transaction tx(db_);
    QMap<qint64, std::pair<qint64, qint64>> back; // account: tokens, Fun Room units
    int held = 0;
    {
        // Sums per buyer. Two held 50-cent tickets and one Fun Room ticket of the same buyer give
        // tokens 100, units 1 and held 3. Only tickets in rooms listed in open_rooms are counted.
        Statement s = db_.prepare("SELECT t.account_id, t.price_cents, t.fun_units FROM open_rooms o JOIN tickets t "
                                  "ON t.game_id = o.game_id AND t.room = o.room WHERE t.status = 0");
        while (s.next()) {
            auto &b = back[s.int64(0)];
            b.first += s.int64(1);
            b.second += s.int64(2);
            ++held;
        }
        if (s.failed())
            return 0;
    }
    if (held > 0) {
        // The update must close exactly the tickets counted above; any other count returns 0
        // without a commit.
        Statement mark = db_.prepare("UPDATE tickets SET status = 1, closed_at = ? WHERE status = 0 AND "
                                     "(game_id, room) IN (SELECT game_id, room FROM open_rooms)");
        if (!mark.bind(1, now_text()).run() || db_.changes() != held)
            return 0;
    }
    // Every room is closed now, those of earlier games whose last tickets
    // were refunded one by one too.
    if (!db_.exec_script("DELETE FROM open_rooms"))
        return 0;
    // With nothing held, the emptied open_rooms is still committed and 0 is returned.
    if (held == 0) {
        tx.commit();
        return 0;
    }
    const QList<qint64> accounts = back.keys();
    // Each batch is one UPDATE ... FROM VALUES that credits several accounts at once. The casts
    // give the parameters a BIGINT type, so column2 and column3 add to the balances as numbers.
    const RowBatch credit{"UPDATE accounts SET deposits_cents = deposits_cents + v.column2, fun_credit = fun_credit + "
                          "v.column3 FROM (VALUES ",
                          "(CAST(? AS BIGINT), CAST(? AS BIGINT), CAST(? AS BIGINT))",
                          ") AS v WHERE accounts.id = v.column1", 0, 3};
    // The map's keys are walked in ascending account order, and each key's summed tokens and units
    // are bound after it.
    const bool paid = run_batch(db_, credit, accounts.size(), {}, [&](Statement &s, int at, qsizetype i) {
        const auto &b = back[accounts[i]];
        s.bind(at, accounts[i]).bind(at + 1, b.first).bind(at + 2, b.second);
    });
    // Returns the number of tickets refunded only when the credits and the commit succeed, and 0
    // otherwise.
    return paid && tx.commit() ? held : 0;
}

bool Bank::record_room(const RoomResult &r)
{
    // An upsert on (game_id, room): a room recorded again has every field but its key overwritten.
    Statement s = db_.prepare(
        "INSERT INTO game_rooms (game_id, room, status, mode, players, tickets, sales_cents, pool_cents, "
        "system_cents, referral_cents, dasher_prize_cents, kp1_name, kp1_lover, kp1_balance, kp1_prize_cents, "
        "kp2_name, kp2_lover, kp2_balance, kp2_prize_cents, kp3_name, kp3_lover, kp3_balance, kp3_prize_cents) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (game_id, room) DO UPDATE SET status = excluded.status, mode = excluded.mode, "
        "players = excluded.players, tickets = excluded.tickets, sales_cents = excluded.sales_cents, "
        "pool_cents = excluded.pool_cents, system_cents = excluded.system_cents, "
        "referral_cents = excluded.referral_cents, dasher_prize_cents = excluded.dasher_prize_cents, "
        "kp1_name = excluded.kp1_name, kp1_lover = excluded.kp1_lover, kp1_balance = excluded.kp1_balance, "
        "kp1_prize_cents = excluded.kp1_prize_cents, kp2_name = excluded.kp2_name, kp2_lover = excluded.kp2_lover, "
        "kp2_balance = excluded.kp2_balance, kp2_prize_cents = excluded.kp2_prize_cents, "
        "kp3_name = excluded.kp3_name, kp3_lover = excluded.kp3_lover, kp3_balance = excluded.kp3_balance, "
        "kp3_prize_cents = excluded.kp3_prize_cents");
    s.bind(1, r.game_id).bind(2, r.room).bind(3, r.status).bind(4, r.mode).bind(5, r.players).bind(6, r.tickets);
    s.bind(7, r.payout.sales).bind(8, r.payout.pool).bind(9, r.payout.system).bind(10, r.payout.referrals);
    // dasher_prize_cents is the pool in mode "1" and 0 in every other mode.
    s.bind(11, r.mode == u"1" ? r.payout.pool : 0);
    // Up to three places at four parameters each, starting at 12: place 0 binds 12 to 15, place 1
    // binds 16 to 19 and place 2 binds 20 to 23. Places beyond r.places are bound as NULL.
    for (int i = 0; i < 3; ++i) {
        const int base = 12 + 4 * i;
        if (i < r.places.size()) {
            s.bind(base, r.places[i].name).bind(base + 1, r.places[i].lover);
            s.bind(base + 2, r.places[i].balance).bind(base + 3, r.places[i].prize);
        } else {
            s.bind_null(base).bind_null(base + 1).bind_null(base + 2).bind_null(base + 3);
        }
    }
    if (!s.run())
        return false;
    // A room recorded with no ticket held is closed; one whose refunds
    // failed stays open, for the next start to refund.
    Statement closed = db_.prepare("DELETE FROM open_rooms WHERE game_id = ?1 AND room = ?2 AND NOT EXISTS (SELECT 1 "
                                   "FROM tickets WHERE game_id = ?1 AND room = ?2 AND status = 0)");
    return closed.bind(1, r.game_id).bind(2, r.room).run();
}

bool Bank::settle_room(const RoomResult &r, const QList<qint64> &ticket_ids, bool fun_room)
{
    const QString now = now_text();
    Transaction tx(db_);
    {
        // The room's held tickets are the ones given, all of them: settled in
        // one statement, and the settlement refused if they are not.
        Statement settled =
            db_.prepare("UPDATE tickets SET status = 2, closed_at = ? WHERE game_id = ? AND room = ? AND status = 0");
        settled.bind(1, now).bind(2, r.game_id).bind(3, r.room);
        // For example, with 30 held tickets and 29 ids given, changes() is 30, so the settlement
        // is refused before any payment.
        if (!settled.run() || db_.changes() != ticket_ids.size())
            return false;
    }
    // Referral shares are paid inside this transaction, so a failure there undoes the settled
    // tickets too.
    if (!pay_referral_shares(r.payout.referral_shares, now))
        return false;
    // A Fun Room writes no system share to the ledger, and neither does a zero share.
    if (!fun_room && r.payout.system != 0) {
        Statement s = db_.prepare(
            "INSERT INTO system_ledger (game_id, room, amount_cents, reason, created_at) VALUES (?, ?, ?, ?, ?)");
        s.bind(1, r.game_id).bind(2, r.room).bind(3, r.payout.system).bind(4, QStringLiteral("share")).bind(5, now);
        if (!s.run())
            return false;
    }
    for (const PrizeShare &p : r.payout.prizes) {
        // Prizes go to fun_credit in a Fun Room and to winnings otherwise. The lover's part is
        // credited separately, only for a nonzero lover and a positive part.
        const char *credit = fun_room ? "UPDATE accounts SET fun_credit = fun_credit + ? WHERE id = ?"
                                      : "UPDATE accounts SET winnings_cents = winnings_cents + ? WHERE id = ?";
        {
            Statement s = db_.prepare(credit);
            s.bind(1, p.player_part).bind(2, p.account_id);
            if (!s.run())
                return false;
        }
        if (p.lover_id != 0 && p.lover_part > 0) {
            Statement s = db_.prepare(credit);
            s.bind(1, p.lover_part).bind(2, p.lover_id);
            if (!s.run())
                return false;
        }
        Statement w = db_.prepare("INSERT INTO winnings (game_id, room, place, account_id, lover_id, prize_cents, "
                                  "fun_units, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        w.bind(1, r.game_id).bind(2, r.room).bind(3, p.place).bind(4, p.account_id).bind_id(5, p.lover_id);
        // The winnings row holds the prize in cents or in fun units according to the room kind,
        // with the other column 0.
        w.bind(6, fun_room ? 0 : p.prize).bind(7, fun_room ? p.prize : 0).bind(8, now);
        if (!w.run())
            return false;
    }
    // record_room runs inside this transaction, so the room result, its removal from open_rooms
    // and the payouts commit together.
    if (!record_room(r))
        return false;
    return tx.commit();
}

bool Bank::pay_referral_shares(const QList<ReferralShare> &shares, const QString &now)
{
    if (shares.isEmpty())
        return true;
    QList<qint64> referrers;
    QHash<qint64, qint64> earned;
    // referrers holds each referrer once, in the order of its first share, while earned sums their
    // shares. Shares of 10 and 5 to A and 7 to B give referrers A, B with 15 and 7.
    for (const ReferralShare &share : shares) {
        if (!earned.contains(share.referrer_id))
            referrers.append(share.referrer_id);
        earned[share.referrer_id] += share.amount;
    }
    QHash<qint64, qint64> balance;
    // Balances are read before crediting, so each earning row can show the balance as it grows.
    const RowBatch read{"SELECT id, referrals_cents FROM accounts WHERE id IN (", "?", ")", 0, 1};
    const auto bind_referrer = [&](Statement &s, int at, qsizetype i) { s.bind(at, referrers[i]); };
    if (!run_batch(db_, read, referrers.size(), {}, bind_referrer,
                   [&](const Statement &s) { balance.insert(s.int64(0), s.int64(1)); }))
        return false;
    const RowBatch credit{"UPDATE accounts SET referrals_cents = referrals_cents + v.column2 FROM (VALUES ",
                          "(CAST(? AS BIGINT), CAST(? AS BIGINT))", ") AS v WHERE accounts.id = v.column1", 0, 2};
    // Credits each referrer's summed earnings in one batched UPDATE, rather than one statement per
    // share.
    if (!run_batch(db_, credit, referrers.size(), {}, [&](Statement &s, int at, qsizetype i) {
            s.bind(at, referrers[i]).bind(at + 1, earned.value(referrers[i]));
        }))
        return false;
    // Each earning records the referrer's balance right after it: the
    // balance before this room plus the room's earnings up to this one.
    QList<qint64> after;
    after.reserve(shares.size());
    // Continues from the balance read above: A at 100 with shares of 10 then 5 records 110 then
    // 115.
    for (const ReferralShare &share : shares)
        after.append(balance[share.referrer_id] += share.amount);
    // Seven columns per row; the callback binds them from 1 to 7 for each share in order.
    return db_.insert_rows("referral_earnings",
                           "referrer_id, player_id, ticket_id, ticket_price_cents, balance_after_cents, "
                           "earnings_cents, created_at",
                           7, shares.size(), [&](Statement &s, qsizetype i) {
                               const ReferralShare &share = shares[i];
                               s.bind(1, share.referrer_id).bind(2, share.player_id).bind(3, share.ticket_id);
                               s.bind(4, share.ticket_price).bind(5, after[i]).bind(6, share.amount).bind(7, now);
                           });
}

Balances Bank::balances(qint64 account_id)
{
    // All fields keep their defaults when the account is not found.
    Balances b;
    Statement s =
        db_.prepare("SELECT fun_credit, deposits_cents, winnings_cents, referrals_cents FROM accounts WHERE id = ?");
    s.bind(1, account_id);
    if (s.next()) {
        b.fun_credit = int(s.int64(0));
        b.deposits = s.int64(1);
        b.winnings = s.int64(2);
        b.referrals = s.int64(3);
    }
    return b;
}

bool Bank::add_deposit(qint64 account_id, const QString &payment_id, qint64 cents)
{
    Transaction tx(db_);
    // The credit and its deposits record commit together or not at all.
    Statement up = db_.prepare("UPDATE accounts SET deposits_cents = deposits_cents + ? WHERE id = ?");
    up.bind(1, cents).bind(2, account_id);
    Statement ins =
        db_.prepare("INSERT INTO deposits (account_id, payment_id, amount_cents, created_at) VALUES (?, ?, ?, ?)");
    ins.bind(1, account_id).bind(2, payment_id).bind(3, cents).bind(4, now_text());
    if (!up.run() || !ins.run())
        return false;
    return tx.commit();
}

qint64 Bank::create_card(qint64 cents, QString *payment_id)
{
    // Thirteen digits, the longest Payment ID the cashier accepts.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // A first digit from 1 to 9, then twelve digits from 0 to 9. A taken id makes the loop try
        // again, up to ten times, and then 0 reports failure.
        QString id = QString::number(QRandomGenerator::system()->bounded(1, 10)); // no leading zero
        for (int i = 0; i < 12; ++i)
            id += QString::number(QRandomGenerator::system()->bounded(10));
        Statement s = db_.prepare("INSERT INTO payment_cards (payment_id, amount_cents, state, created_at) "
                                  "VALUES (?, ?, 0, ?) ON CONFLICT (payment_id) DO NOTHING");
        s.bind(1, id).bind(2, cents).bind(3, now_text());
        // changes() of 1 means the id was new; on a taken id, DO NOTHING leaves 0 and the next
        // attempt draws another id.
        if (s.run() && db_.changes() == 1) {
            if (payment_id)
                *payment_id = id;
            return cents;
        }
    }
    return 0;
}

Bank::Card Bank::queue_card(qint64 account_id, const QString &payment_id)
{
    Statement s = db_.prepare("SELECT state, account_id FROM payment_cards WHERE payment_id = ?");
    s.bind(1, payment_id);
    if (!s.next())
        return Card::Unknown;
    // State 0 is a free card, 1 a card queued for an account and 2 a used card. A card queued for
    // another account is reported as Used.
    const qint64 state = s.int64(0);
    const qint64 owner = s.int64(1);
    if (state == 2)
        return Card::Used;
    if (state == 1)
        return owner == account_id ? Card::AlreadyQueued : Card::Used;
    Statement q = db_.prepare("UPDATE payment_cards SET state = 1, account_id = ? WHERE payment_id = ? AND state = 0");
    q.bind(1, account_id).bind(2, payment_id);
    q.run();
    return Card::Queued;
}

Bank::CardStatus Bank::redeem_card(qint64 account_id, const QString &payment_id, qint64 *cents)
{
    Transaction tx(db_);
    qint64 amount = 0;
    {
        Statement s = db_.prepare("SELECT state, account_id, amount_cents FROM payment_cards WHERE payment_id = ?");
        s.bind(1, payment_id);
        if (!s.next())
            return CardStatus::NotFound;
        // A card queued by another account reads as not found, the same as an unknown id.
        if (s.int64(1) != account_id)
            return CardStatus::NotFound;
        if (s.int64(0) == 2)
            return CardStatus::Declined; // already paid out once
        // A card in state 0, not queued yet, is Pending.
        if (s.int64(0) != 1)
            return CardStatus::Pending;
        amount = s.int64(2);
    }
    {
        // Paid once: the card must still be queued when it is marked used.
        Statement used =
            db_.prepare("UPDATE payment_cards SET state = 2, used_at = ? WHERE payment_id = ? AND state = 1");
        used.bind(1, now_text()).bind(2, payment_id);
        if (!used.run() || db_.changes() != 1)
            return CardStatus::Pending;
    }
    Statement up = db_.prepare("UPDATE accounts SET deposits_cents = deposits_cents + ? WHERE id = ?");
    up.bind(1, amount).bind(2, account_id);
    Statement ins =
        db_.prepare("INSERT INTO deposits (account_id, payment_id, amount_cents, created_at) VALUES (?, ?, ?, ?)");
    ins.bind(1, account_id).bind(2, payment_id).bind(3, amount).bind(4, now_text());
    // Any failure past the marking is reported as Pending, and the transaction is not committed.
    if (!up.run() || !ins.run() || !tx.commit())
        return CardStatus::Pending;
    if (cents)
        *cents = amount;
    return CardStatus::Approved;
}

bool Bank::withdraw(qint64 account_id, qint64 cents, const QString &destination, const QString &currency,
                    const QString &wallet)
{
    Transaction tx(db_);
    const Balances b = balances(account_id);
    // A non-positive amount, or more than winnings plus referrals, is refused before any write.
    if (cents <= 0 || b.winnings + b.referrals < cents)
        return false;
    // Winnings are spent first and the rest comes from referrals: 150 out of winnings 100 and
    // referrals 80 takes 100 and 50.
    const qint64 from_winnings = qMin(cents, b.winnings);
    const qint64 from_referrals = cents - from_winnings;
    // Destination "in" moves the amount into deposits and records the withdrawal as processed
    // (status 1) at once. Any other destination waits at status 0 with a NULL processed_at.
    const bool internal = destination == u"in";
    {
        // Taken only from the balances read above, never from less.
        Statement up = db_.prepare("UPDATE accounts SET winnings_cents = winnings_cents - ?1, referrals_cents = "
                                   "referrals_cents - ?2, deposits_cents = deposits_cents + ?3 WHERE id = ?4 AND "
                                   "winnings_cents >= ?1 AND referrals_cents >= ?2");
        up.bind(1, from_winnings).bind(2, from_referrals).bind(3, internal ? cents : 0).bind(4, account_id);
        if (!up.run() || db_.changes() != 1)
            return false;
    }
    const QString now = now_text();
    Statement ins =
        db_.prepare("INSERT INTO withdraws (account_id, amount_cents, destination, currency, wallet, status, "
                    "created_at, processed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    ins.bind(1, account_id).bind(2, cents).bind(3, destination).bind(4, currency).bind(5, wallet);
    ins.bind(6, internal ? 1 : 0).bind(7, now);
    if (internal)
        ins.bind(8, now);
    else
        ins.bind_null(8);
    if (!ins.run())
        return false;
    return tx.commit();
}

QList<QueuedWithdrawal> Bank::withdrawal_queue()
{
    QList<QueuedWithdrawal> out;
    // Lists the withdrawals still waiting, lowest id first, with the account's name.
    Statement s =
        db_.prepare("SELECT w.id, a.name, w.amount_cents, w.currency, w.wallet, w.created_at FROM withdraws w "
                    "JOIN accounts a ON a.id = w.account_id WHERE w.status = 0 ORDER BY w.id");
    while (s.next())
        out.append({s.int64(0), s.text(1), s.int64(2), s.text(3), s.text(4), s.text(5)});
    return out;
}

Bank::Settle Bank::settle_withdrawal(qint64 withdrawal_id, bool processed, QueuedWithdrawal *settled)
{
    Transaction tx(db_);
    QueuedWithdrawal w;
    qint64 account = 0;
    {
        Statement s = db_.prepare("SELECT w.id, a.name, w.amount_cents, w.currency, w.wallet, w.created_at, a.id "
                                  "FROM withdraws w JOIN accounts a ON a.id = w.account_id "
                                  "WHERE w.id = ? AND w.status = 0");
        s.bind(1, withdrawal_id);
        // Only a waiting withdrawal (status 0) can be settled; any other is NotWaiting.
        if (!s.next())
            return Settle::NotWaiting;
        w = {s.int64(0), s.text(1), s.int64(2), s.text(3), s.text(4), s.text(5)};
        account = s.int64(6);
    }
    Statement mark = db_.prepare("UPDATE withdraws SET status = ?, processed_at = ? WHERE id = ? AND status = 0");
    // processed marks status 1. Otherwise status 2 is marked and the whole amount goes back to
    // winnings.
    mark.bind(1, processed ? 1 : 2).bind(2, now_text()).bind(3, withdrawal_id);
    if (!mark.run() || db_.changes() != 1)
        return Settle::Failed;
    if (!processed) {
        Statement back = db_.prepare("UPDATE accounts SET winnings_cents = winnings_cents + ? WHERE id = ?");
        back.bind(1, w.cents).bind(2, account);
        if (!back.run())
            return Settle::Failed;
    }
    if (!tx.commit())
        return Settle::Failed;
    if (settled)
        *settled = w;
    return Settle::Done;
}

Books Bank::books()
{
    Books b;
    {
        // accounts sums the deposits, winnings and referrals of every account; fun_credit is not
        // counted.
        Statement s =
            db_.prepare("SELECT coalesce(sum(deposits_cents + winnings_cents + referrals_cents), 0) FROM accounts");
        b.accounts = s.next() ? s.int64(0) : 0;
    }
    {
        Statement s = db_.prepare("SELECT coalesce(sum(amount_cents), 0) FROM system_ledger");
        b.system = s.next() ? s.int64(0) : 0;
    }
    {
        // held sums only the price of held tickets in rooms still listed in open_rooms.
        Statement s = db_.prepare("SELECT coalesce(sum(t.price_cents), 0) FROM open_rooms o JOIN tickets t "
                                  "ON t.game_id = o.game_id AND t.room = o.room WHERE t.status = 0");
        b.held = s.next() ? s.int64(0) : 0;
    }
    return b;
}

} // namespace dk::srv
