/*
 * Keeps the round's bets in ClientCore::bets consistent across every change. Placing deducts from
 * available_balance and adds to placed, round_total and the round_bets wire text; take_back
 * reverses this, refunding only while unconfirmed. follow_total then derives bets_state from the
 * total unless the bets are Confirmed. send_confirmation saves the set as "ck_" keys that rebet
 * maps back through BetCatalogue, and round_started and after_game clear the board at round and
 * game boundaries.
 */
#include "core/table/bet_book.h"

#include "core/net/wire_text.h"
#include "core/session/client_core.h"
#include "core/table/bet_catalogue.h"
#include "core/table/bet_texts.h"

#include <algorithm>

namespace dk {

BetBook::BetBook(ClientCore &core)
    : core_(core)
{
}

void BetBook::changed()
{
    Q_EMIT core_.bets.changed();
}

// Code 12 with amount 20 gives "<12>20</12>"; round_bets is these segments joined in placing
// order.
QString BetBook::segment(int code, qint64 amount)
{
    const QString c = QString::number(code);
    return u'<' + c + u'>' + QString::number(amount) + QStringLiteral("</") + c + u'>';
}

QString BetBook::bet_line(int code, qint64 amount)
{
    return BetCatalogue::instance().bet(code).display_name + bet_texts::kLineSeparator + QString::number(amount);
}

// Cuts at the first separator; a line without one comes back whole.
QString BetBook::line_bet_name(const QString &line)
{
    const qsizetype at = line.indexOf(bet_texts::kLineSeparator);
    return at < 0 ? line : line.left(at);
}

QString BetBook::round_total_caption() const
{
    return bet_texts::kRoundTotalPrefix + QString::number(core_.bets.round_total);
}

QStringList BetBook::bet_lines() const
{
    QStringList lines;
    lines.reserve(core_.bets.placed.size());
    for (const PlacedBet &b : core_.bets.placed)
        lines << bet_line(b.code, b.amount);
    // The list box sorts without regard to letter case.
    std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        // Lines equal apart from case fall back to case-sensitive order, so the sort stays a
        // strict ordering with one fixed result.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return lines;
}

void BetBook::rebuild_round_bets()
{
    // Each bet appears once, so rebuilding in placing order is the same as
    // cutting the withdrawn bet's segment out of the text.
    BetsState &s = core_.bets;
    s.round_bets.clear();
    for (const PlacedBet &b : s.placed)
        s.round_bets += segment(b.code, b.amount);
}

// Confirmed is kept here; only round_started and reset_state leave it. Otherwise a total below 1
// means None and a total of 1 or more means Unconfirmed.
void BetBook::follow_total()
{
    BetsState &s = core_.bets;
    if (s.bets_state == BetsState::Confirmed)
        return;
    s.bets_state = s.round_total < 1 ? BetsState::None : BetsState::Unconfirmed;
}

PlaceOutcome BetBook::place(int code, qint64 amount)
{
    BetsState &s = core_.bets;
    // An out-of-range code returns before any flag changes or changed() is emitted.
    if (code < 0 || code >= kBetCount)
        return PlaceOutcome::Declined;
    // A repeat placement moves no amounts and also returns without emitting changed().
    if (s.is_placed(code)) {
        s.skip_amount_dialog = false;
        return PlaceOutcome::AlreadyPlaced;
    }
    // With balance 100, amount 30 leaves 70 and adds 30 to round_total, while amount 120 moves
    // nothing; staking exactly the whole balance is allowed.
    PlaceOutcome outcome;
    if (amount < 1) {
        outcome = PlaceOutcome::Declined;
    } else if (amount > s.available_balance) { // no subtraction: the balance came from the server
        outcome = PlaceOutcome::InsufficientBalance;
        s.rebet_offered = false;
    } else {
        outcome = PlaceOutcome::Placed;
        s.available_balance -= amount;
        s.placed.append({code, amount});
        s.round_total += amount;
        s.round_bets += segment(code, amount);
        s.rebet_offered = false;
    }
    // rebet sets this before each placement; clearing it after every attempt keeps it from
    // reaching a later manual placement.
    s.skip_amount_dialog = false;
    follow_total();
    changed();
    return outcome;
}

void BetBook::decline()
{
    core_.bets.skip_amount_dialog = false;
    follow_total();
    changed();
}

// Removes the bet and reverses its amounts but emits nothing; the callers do. A missing code or a
// non-positive amount is ignored, and emptying the board while a saved set exists offers Rebet
// again.
void BetBook::take_back(int code, bool refund)
{
    BetsState &s = core_.bets;
    const auto it = std::find_if(s.placed.begin(), s.placed.end(), [code](const PlacedBet &b) { return b.code == code; });
    if (it == s.placed.end() || it->amount <= 0)
        return;
    const qint64 amount = it->amount;
    s.placed.erase(it);
    rebuild_round_bets();
    s.round_total -= amount;
    // Confirmed amounts stay with the server, so refund alone does not return them.
    if (refund && s.bets_state == BetsState::Unconfirmed)
        s.available_balance += amount;
    if (s.placed.isEmpty() && !s.saved_bets.isEmpty())
        s.rebet_offered = true;
    follow_total();
}

bool BetBook::withdraw(int code)
{
    const bool was_placed = core_.bets.is_placed(code);
    take_back(code, true);
    follow_total(); // also when nothing was taken back: the click still counts
    changed();
    return was_placed;
}

void BetBook::clear_all()
{
    BetsState &s = core_.bets;
    // The codes are copied first because take_back erases from placed.
    QList<int> codes;
    for (const PlacedBet &b : s.placed)
        codes << b.code;
    std::sort(codes.begin(), codes.end()); // the board's order
    for (int code : codes)
        take_back(code, true);
    // Rebet is offered even when nothing was placed.
    if (!s.saved_bets.isEmpty())
        s.rebet_offered = true;
    follow_total();
    changed();
}

QList<PlaceOutcome> BetBook::rebet()
{
    BetsState &s = core_.bets;
    QList<PlaceOutcome> outcomes;
    const auto saved = s.saved_bets; // placing never changes it, but keep the loop safe
    for (const auto &[name, amount] : saved) {
        // Entries without the "ck_" prefix, with an unknown key, or already placed yield no
        // outcome.
        if (!name.startsWith(u"ck_"))
            continue;
        const auto code = BetCatalogue::instance().code_of_key(QStringView(name).mid(3));
        if (!code || s.is_placed(*code))
            continue;
        s.skip_amount_dialog = true;
        // A failure does not stop the loop: with balance 50 and saved amounts 40 then 20, the
        // outcomes are Placed, then InsufficientBalance.
        outcomes << place(*code, amount);
    }
    s.rebet_offered = false;
    changed();
    return outcomes;
}

ConfirmAction BetBook::confirm_action() const
{
    // Phase 2 only offers clearing; phase 1 sends unconfirmed bets or reports none; any other
    // phase does nothing.
    const int phase = core_.game.round_phase;
    if (phase == 2)
        return ConfirmAction::ClearAll;
    if (phase != 1)
        return ConfirmAction::Nothing;
    return core_.bets.bets_state == BetsState::Unconfirmed ? ConfirmAction::Send : ConfirmAction::NoBets;
}

QString BetBook::bets_request() const
{
    const BetsState &s = core_.bets;
    // The balance field is the available balance plus the round total: 70 left after betting 30
    // sends 100.
    return request_line(u"qz_process_player_bets&",
                        {core_.session.my_player_name, core_.game.my_entry_id,
                         QString::number(core_.game.current_round),
                         QString::number(s.available_balance + s.round_total), s.round_bets,
                         QStringLiteral("1")});
}

bool BetBook::send_confirmation()
{
    BetsState &s = core_.bets;
    // A sorted copy leaves placed in the placing order that round_bets is rebuilt from; saved_bets
    // is replaced whatever send returns.
    QList<PlacedBet> by_code = s.placed;
    std::sort(by_code.begin(), by_code.end(), [](const PlacedBet &a, const PlacedBet &b) { return a.code < b.code; });
    s.saved_bets.clear();
    for (const PlacedBet &b : by_code)
        s.saved_bets.append({QStringLiteral("ck_") + BetCatalogue::instance().bet(b.code).key, b.amount});
    changed();
    return core_.send(bets_request());
}

void BetBook::round_started()
{
    const int room = core_.game.joined_room_index();
    // A joined room with room_state "2" leaves everything as it is, changed() included; no joined
    // room (index below 0) lets the reset run.
    if (room >= 0 && core_.game.room(room).room_state == u"2")
        return;
    BetsState &s = core_.bets;
    s.rebet_offered = !s.saved_bets.isEmpty();
    // Unconfirmed bets stay, still deducted from the balance.
    if (s.bets_state == BetsState::Confirmed) {
        s.placed.clear();
        s.round_bets.clear();
        s.round_total = 0;
        s.bets_state = BetsState::None;
    }
    changed();
}

void BetBook::after_game()
{
    BetsState &s = core_.bets;
    // Unconfirmed bets never reached the server, so their amounts go back;
    // confirmed ones were settled by it.
    QList<int> codes;
    for (const PlacedBet &b : s.placed)
        codes << b.code;
    for (int code : codes)
        take_back(code, true);
    s.saved_bets.clear();
    s.rebet_offered = false;
    s.skip_amount_dialog = false;
    changed();
}

void BetBook::reset_state()
{
    // Placed bets, totals and balance are left as they are; only the state returns to None.
    core_.bets.bets_state = BetsState::None;
    changed();
}

} // namespace dk
