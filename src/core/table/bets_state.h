#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace dk {

struct PlacedBet {
    int code = 0;
    qint64 amount = 0;
};

// The player's bets of the current round at the table.
class BetsState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    enum State : int { None = 0, Confirmed = 1, Unconfirmed = 2 };

    int bets_state = None;
    // The player's balance minus the bets placed and not yet settled; the
    // table's "Balance" shows it.
    qint64 available_balance = 2000;
    qint64 round_total = 0;
    // The round's bets in placing order, as they travel: <code>amount</code>...
    QString round_bets;
    QList<PlacedBet> placed; // placing order
    // The last confirmed set, for Rebet: check-box names with amounts.
    QList<QPair<QString, qint64>> saved_bets;
    bool skip_amount_dialog = false;
    // Whether "Rebet" is offered now (the button is shown).
    bool rebet_offered = false;

    // The amount placed on a bet this round, 0 when it is not placed.
    qint64 amount_of(int code) const
    {
        for (const PlacedBet &b : placed) {
            if (b.code == code)
                return b.amount;
        }
        return 0;
    }
    bool is_placed(int code) const { return amount_of(code) > 0; }

Q_SIGNALS:
    void changed();
};

} // namespace dk
