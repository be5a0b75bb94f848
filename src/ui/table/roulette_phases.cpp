// The table's round as the window shows it: the lines above and below the
// board, the lamps, the notebook's page, the count-downs, the win labels, the
// rank and the number history, all read from the table model.

#include "ui/table/roulette_window.h"

#include "core/game/game_state.h"
#include "core/game/game_texts.h"
#include "core/session/client_core.h"
#include "ui/game/number_history.h"
#include "ui/game/table_room_panel.h"
#include "ui/table/bets_panel.h"
#include "ui/table/board_panel.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>

#include <algorithm>

namespace dk {

namespace {

// palette() returns a copy, so the label's copy is changed and set back. Only the text role is
// touched; the background stays as it was.
void set_text_colour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Off, and any value the switch does not list, falls through to black. This matches the name
// semaphore_colour gives.
QColor semaphore_qcolor(Semaphore s)
{
    switch (s) {
    case Semaphore::Green: return QColor(0, 0xff, 0);
    case Semaphore::Yellow: return QColor(0xff, 0xff, 0);
    case Semaphore::Red: return QColor(0xff, 0, 0);
    case Semaphore::Off: break;
    }
    return QColor(Qt::black);
}

} // namespace

// Green is named "lime", the colour name for 0,255,0, so the name and the lamp fill that render
// paints are the same colour.
QString Tf_roulette::semaphore_colour() const
{
    switch (ctx_.core.game.table.semaphore) {
    case Semaphore::Green: return QStringLiteral("lime");
    case Semaphore::Yellow: return QStringLiteral("yellow");
    case Semaphore::Red: return QStringLiteral("red");
    case Semaphore::Off: break;
    }
    return QStringLiteral("black");
}

void Tf_roulette::render()
{
    // While a finished game is shown, the whole table display stays frozen on that game.
    if (finished_game_shown_)
        return;
    const TableModel &t = ctx_.core.game.table;
    setWindowTitle(t.caption);
    lbl_round_info_top->setText(t.round_info_top);
    lbl_round_info_bottom->setText(t.round_info_bottom);

    // The page whose object name equals the model's page becomes current; if no page matches, the
    // current page stays.
    for (int i = 0; i < ntbk_roulette->count(); ++i) {
        if (ntbk_roulette->widget(i)->objectName() == t.page)
            ntbk_roulette->setCurrentIndex(i);
    }
    ntbk_roulette->setVisible(t.notebook_visible);
    // Both serials start at -1, so the first render applies the board and command settings
    // whenever the model's serial differs from -1.
    if (t.board_serial != board_serial_shown_) {
        board_serial_shown_ = t.board_serial;
        pnl_roulette_table->setEnabled(t.board_enabled);
    }
    if (t.commands_serial != commands_serial_shown_) {
        commands_serial_shown_ = t.commands_serial;
        page_game->pnl_bets_commands->setVisible(t.bets_commands_visible);
    }

    // The lamps fill their background, so setting the Window role recolours all four squares.
    const QColor lamp_colour = semaphore_qcolor(t.semaphore);
    for (QLabel *l : {semaphore_top_left, semaphore_top_right, semaphore_bottom_left, semaphore_bottom_right}) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, lamp_colour);
        l->setPalette(p);
    }

    lbl_winning_status->setText(t.winning_status);
    lbl_winnings->setText(QString::number(t.winnings));
    // The tag property keeps the number itself beside its text.
    lbl_winnings->setProperty("tag", t.winnings);
    const QColor win_colour = t.win_labels_black ? QColor(Qt::black) : QColor(Qt::white);
    set_text_colour(lbl_winning_status, win_colour);
    set_text_colour(lbl_winnings, win_colour);
    lbl_my_rank->setText(QString::number(t.my_rank));
    lbl_my_rank->setProperty("tag", t.my_rank);
    lbl_my_game_result->setText(t.my_result);
    lbl_my_game_result->setVisible(!t.my_result.isEmpty());

    // The label shows the remaining seconds; the bar runs from 0 to the maximum (a negative
    // maximum counts as 0) and shows the elapsed part. With a maximum of 30 and 12 seconds shown,
    // the value is 18; with 40 seconds shown, it clamps to 0.
    auto countdown = [](const Countdown &c, QLabel *label, QProgressBar *bar) {
        const int s = seconds_shown(c.tag_ms);
        label->setText(QString::number(s));
        bar->setRange(0, std::max(0, c.maximum));
        bar->setValue(std::clamp(c.maximum - s, 0, std::max(0, c.maximum)));
    };
    countdown(t.before_game, lbl_before_game_seconds, before_game_progress_bar);
    countdown(t.auto_close, lbl_auto_close_roulette_table_seconds, auto_close_roulette_table_progress_bar);

    history->render(t.history, t.history_display);
    pnl_game_info_r->render_model();
}

// This reads the bets state rather than the table model, and it does not check
// finished_game_shown_, so the balance keeps updating on a frozen table.
void Tf_roulette::render_balance()
{
    const qint64 balance = ctx_.core.bets.available_balance;
    lbl_balance->setText(QString::number(balance));
    lbl_balance->setProperty("tag", balance);
}

} // namespace dk
