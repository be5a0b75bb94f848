#pragma once

#include "ui/ui_context.h"

#include <QObject>

class QWidget;

namespace dk {

class BetBook;
class BetsPanel;
class BoardPanel;

// The player's betting actions at the table, whether they come from the
// mouse, the keyboard or the command buttons: each asks for the amount when
// needed, goes through the bet book's balance checks and tells the player
// what went wrong.
class BetController : public QObject {
    Q_OBJECT
public:
    BetController(UiContext &ctx, BoardPanel &board);

    // A click on a bet's check box that checked it: asks for the amount.
    void begin_place(int code);
    // Places the last amount entered; an amount outside the bet's limits, or
    // no amount yet, asks for it instead.
    void place_last_amount(int code);
    void withdraw(int code);
    void clear_selected(const QString &selected_line);
    void clear_all();
    void confirm();
    void rebet();

    // The bet whose amount is being asked for, or -1.
    int pending() const { return pending_; }
    qint64 last_amount() const { return last_amount_; }

Q_SIGNALS:
    void pending_changed();

private:
    void finish_place(int code, int result);
    void place(int code, qint64 amount);
    BetBook &book();
    BetsPanel *bets_panel() const;
    QWidget *window() const;

    UiContext &ctx_;
    BoardPanel &board_;
    int pending_ = -1;
    qint64 last_amount_ = 0;
};

} // namespace dk
