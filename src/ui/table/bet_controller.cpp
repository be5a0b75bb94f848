/*
 * Turns the player's betting actions into bet book calls and shows messages for the failures.
 * begin_place opens the shared amount dialog and records the bet in pending_ until that dialog
 * finishes. finish_place then reads the entered text and either places the bet or declines it, and
 * remembers the last amount of 1 or more for place_last_amount. While a bet is pending, no new
 * placement starts and that bet cannot be withdrawn. pending_changed is emitted both when a bet
 * becomes pending and when it is settled.
 */
#include "ui/table/bet_controller.h"

#include "core/net/wire_values.h"
#include "core/session/client_core.h"
#include "core/table/bet_texts.h"
#include "core/table/table_handlers.h"
#include "ui/table/bets_panel.h"
#include "ui/table/board_panel.h"
#include "ui/table/enter_bet.h"
#include "ui/widgets/desktop.h"
#include "ui/windows.h"

namespace dk {

BetController::BetController(UiContext &ctx, BoardPanel &board)
    : QObject(&board)
    , ctx_(ctx)
    , board_(board)
{
}

BetBook &BetController::book()
{
    return ctx_.core.table_handlers->book();
}

QWidget *BetController::window() const
{
    return board_.window();
}

BetsPanel *BetController::bets_panel() const
{
    return window()->findChild<BetsPanel *>();
}

void BetController::begin_place(int code)
{
    // Nothing happens for a code outside the catalogue, for a bet that is already placed, or while
    // another amount is being asked for.
    if (code < 0 || code >= kBetCount || pending_ >= 0 || ctx_.core.bets.is_placed(code))
        return;
    Tf_enter_bet *dialog = ctx_.windows.enter_bet;
    if (!dialog)
        return;
    pending_ = code;
    Q_EMIT pending_changed();
    // The dialog is modal to the whole program; the bet goes ahead (or not)
    // when it finishes.
    connect(dialog, &QDialog::finished, this, [this, code](int result) { finish_place(code, result); },
            Qt::SingleShotConnection);
    dialog->ask(BetCatalogue::instance().bet(code).display_name);
}

void BetController::finish_place(int code, int result)
{
    if (pending_ != code)
        return;
    pending_ = -1;
    const QString text = ctx_.windows.enter_bet->value_text();
    // A cancelled dialog or an entry of "0" declines the bet. An entry such as "25" places 25 and
    // makes 25 the last amount.
    if (result == QDialog::Accepted && text != u"0") {
        const qint64 amount = to_int64(text).value_or(0);
        if (amount >= 1)
            last_amount_ = amount;
        place(code, amount);
    } else {
        book().decline();
    }
    Q_EMIT pending_changed();
}

void BetController::place(int code, qint64 amount)
{
    // Only an insufficient balance is reported here; the other outcomes pass silently.
    if (book().place(code, amount) == PlaceOutcome::InsufficientBalance)
        ctx_.desktop.inform(window(), bet_texts::kInsufficientBalance);
}

void BetController::place_last_amount(int code)
{
    if (code < 0 || code >= kBetCount || pending_ >= 0 || ctx_.core.bets.is_placed(code))
        return;
    const BetKind kind = BetCatalogue::instance().bet(code).kind;
    // An amount that was never set, or one the current table limits reject for this kind of bet,
    // falls back to asking for it.
    if (last_amount_ < 1 || !ctx_.core.game.bet_limits.allows(kind, last_amount_)) {
        begin_place(code);
        return;
    }
    place(code, last_amount_);
}

void BetController::withdraw(int code)
{
    // The pending bet cannot be withdrawn while its amount dialog is still open.
    if (code < 0 || code >= kBetCount || pending_ == code)
        return;
    book().withdraw(code);
}

void BetController::clear_selected(const QString &selected_line)
{
    // The selected line is reduced to its bet name and looked up by display name. An empty
    // selection, or a name that is not found, shows the no-selected-bet message.
    const auto code = selected_line.isEmpty()
                          ? std::nullopt
                          : BetCatalogue::instance().code_of_display_name(BetBook::line_bet_name(selected_line));
    if (!code) {
        ctx_.desktop.inform(window(), bet_texts::kNoSelectedBet);
        return;
    }
    book().withdraw(*code);
    // After the withdrawal, the chip is hidden if the bet is no longer placed.
    board_.hide_bet_if_unplaced(*code);
}

void BetController::clear_all()
{
    book().clear_all();
    board_.hide_unchecked_bets();
}

void BetController::confirm()
{
    switch (book().confirm_action()) {
    case ConfirmAction::ClearAll: clear_all(); break;
    case ConfirmAction::Send:
        // The board is disabled and the commands are hidden before the confirmation is sent, so no
        // bet can change while it is on its way.
        board_.setEnabled(false);
        if (BetsPanel *panel = bets_panel())
            panel->pnl_bets_commands->hide();
        book().send_confirmation();
        break;
    case ConfirmAction::NoBets: ctx_.desktop.inform(window(), bet_texts::kNoBets); break;
    case ConfirmAction::Nothing: break;
    }
}

void BetController::rebet()
{
    const QList<PlaceOutcome> outcomes = book().rebet();
    // Each rebet that fails on balance shows its own message, so several failures show the message
    // several times.
    for (PlaceOutcome o : outcomes) {
        if (o == PlaceOutcome::InsufficientBalance)
            ctx_.desktop.inform(window(), bet_texts::kInsufficientBalance);
    }
}

} // namespace dk
