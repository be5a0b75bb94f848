#pragma once

#include "server/game/prizes.h"

#include <QList>
#include <QString>

namespace dk::srv {

class Database;

struct Balances {
    int fun_credit = 0;
    qint64 deposits = 0;
    qint64 winnings = 0;
    qint64 referrals = 0;
};

// Sums for the books: tokens of every account, of the system's share and of
// tickets still held for games in play.
struct Books {
    qint64 accounts = 0;
    qint64 system = 0;
    qint64 held = 0;
    qint64 total() const { return accounts + system + held; }
};

struct RoomResult {
    QString game_id;
    QString room;
    QString status;   // "2" played, "3" canceled
    QString mode;     // "0" keepers, "1" dasher
    QString headline; // the game-over text the players read
    int players = 0;
    int tickets = 0;
    RoomPayout payout;
    struct Place {
        QString name;
        QString lover;
        qint64 balance = 0;
        qint64 prize = 0;
    };
    QList<Place> places;
};

// A withdrawal to an external wallet that waits for the payments desk.
struct QueuedWithdrawal {
    qint64 id = 0;
    QString player;
    qint64 cents = 0;
    QString currency;
    QString wallet;
    QString requested_at;
};

// Every movement of money, each in one transaction with its record, so an
// interruption at any point leaves the books whole.
class Bank {
public:
    explicit Bank(Database &db)
        : db_(db)
    {}

    enum class Buy { Ok, NoFunds, Failed };
    // Takes the ticket price from the deposits balance (a paid room) or one
    // credit (the Fun Room) and records the ticket as held.
    Buy buy_ticket(qint64 account_id, const QString &game_id, const QString &room, qint64 price_cents, bool fun_room,
                   qint64 lover_id, qint64 referrer_id, qint64 *ticket_id);
    // A held ticket goes back to its buyer; false when it was not held.
    bool refund_ticket(qint64 ticket_id);
    // Returns every ticket still held: used at start-up for games that an
    // earlier run left unfinished.
    int refund_all_held();

    // Pays a finished room: shares, prizes and records, tickets settled.
    bool settle_room(const RoomResult &result, const QList<qint64> &ticket_ids, bool fun_room);
    bool record_room(const RoomResult &result);

    Balances balances(qint64 account_id);
    bool add_deposit(qint64 account_id, const QString &payment_id, qint64 cents);
    qint64 create_card(qint64 cents, QString *payment_id);

    enum class Card { Queued, AlreadyQueued, Used, Unknown };
    Card queue_card(qint64 account_id, const QString &payment_id);
    enum class CardStatus { Approved, Pending, Declined, NotFound };
    CardStatus redeem_card(qint64 account_id, const QString &payment_id, qint64 *cents);

    // Takes the amount from winnings first, then referrals. "in" moves it to
    // deposits at once; "ext" leaves it with the payments desk.
    bool withdraw(qint64 account_id, qint64 cents, const QString &destination, const QString &currency,
                  const QString &wallet);

    // The withdrawals to external wallets still in progress, oldest first.
    QList<QueuedWithdrawal> withdrawal_queue();
    enum class Settle { Done, NotWaiting, Failed };
    // The desk paid a queued withdrawal out (processed) or refused it
    // (declined: the amount goes back to the player's winnings). Either is
    // stamped with the time of the decision.
    Settle settle_withdrawal(qint64 withdrawal_id, bool processed, QueuedWithdrawal *settled = nullptr);

    Books books();

private:
    bool pay_referral_shares(const QList<ReferralShare> &shares, const QString &now);
    Database &db_;
};

} // namespace dk::srv
