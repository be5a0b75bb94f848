#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace dk {

class ClientCore;

enum class PlaceOutcome {
    Placed,
    Declined,            // an amount below 1: nothing placed, nothing said
    InsufficientBalance, // the player is told
    AlreadyPlaced,       // one bet per check box and round
};

// What "Confirm Bets" does in the current phase.
enum class ConfirmAction { ClearAll, Send, NoBets, Nothing };

// Every change of the round's bets goes through here, so the available
// balance, the round total, the placing-order text, the bet state and the
// Rebet offer always agree. Each public change emits bets.changed() once.
class BetBook {
public:
    explicit BetBook(ClientCore &core);

    // Places an amount on an unplaced bet: the amount leaves the available
    // balance, or the bet is refused when the balance would go negative.
    PlaceOutcome place(int code, qint64 amount);
    // The amount dialog was cancelled: nothing placed, the click still counts.
    void decline();
    // Takes a placed bet back; its amount returns to the balance only while
    // the bets are unconfirmed (confirmed ones belong to the server).
    bool withdraw(int code);
    // "Clear All Bets".
    void clear_all();
    // Places the last confirmed set again, skipping bets already placed this
    // round; one outcome per saved bet tried, in saved order.
    QList<PlaceOutcome> rebet();

    ConfirmAction confirm_action() const;
    // Keeps the set for Rebet and sends it; the server's answer confirms it.
    bool send_confirmation();
    QString bets_request() const;

    // Round start: confirmed bets are settled by the server, so they leave
    // the board without refund; unconfirmed ones stay for the new round.
    void round_started();
    // After the game nothing can be bet any more: the table is cleared and
    // the saved set forgotten.
    void after_game();
    // Joining or the start of a game: no bets yet.
    void reset_state();

    // One line per placed bet ("Red Bet -> 20"), in the list's sorted order.
    QStringList bet_lines() const;
    static QString bet_line(int code, qint64 amount);
    // The display name a bet line starts with.
    static QString line_bet_name(const QString &line);
    static QString segment(int code, qint64 amount);
    QString round_total_caption() const;

private:
    void take_back(int code, bool refund);
    void follow_total();
    void rebuild_round_bets();
    void changed();

    ClientCore &core_;
};

} // namespace dk
