// Betting with the keyboard: a cursor over the chip spots, moved by digits
// and arrows, that places, opens and takes back bets through the same rules
// as the mouse.

#include "ui/table/board_panel.h"

#include "core/session/client_core.h"
#include "ui/table/bet_controller.h"
#include "ui/table/bets_panel.h"
#include "ui/table/board_geometry.h"

#include <QKeyEvent>
#include <QPushButton>

#include <cmath>

namespace dk {

void BoardPanel::set_cursor(int code)
{
    // A code outside the catalogue is ignored. Any valid code also makes the cursor visible again.
    if (code < 0 || code >= kBetCount)
        return;
    cursor_ = code;
    cursor_visible_ = true;
    sync_boxes();
    refresh_highlights();
}

void BoardPanel::type_digit(int digit)
{
    const QString candidate = typed_digits_ + QString::number(digit);
    // Digits typed within the settings' interval (1500 ms base) build one number. For example, 1
    // then 7 gives 17, but 4 then 7 gives 7 because 47 is over 36. A leading 0 is never extended,
    // so 0 then 5 gives 5.
    const bool continues = !typed_digits_.isEmpty() && typed_digits_ != u"0" && typed_clock_.isValid() &&
                           typed_clock_.elapsed() < ctx_.core.settings.interval(1500) && candidate.toInt() <= 36;
    typed_digits_ = continues ? candidate : QString::number(digit);
    typed_clock_.start();
    set_cursor(typed_digits_.toInt()); // straight up n has code n
}

void BoardPanel::move_cursor(int dx, int dy)
{
    // When the cursor is hidden, the first arrow press only shows it again at its last bet,
    // without moving it.
    if (!cursor_visible_) {
        set_cursor(cursor_);
        return;
    }
    // The nearest chip in that direction, preferring ones straight ahead.
    const BoardGeometry g(size());
    const QPointF from = g.chip_centre(cursor_);
    int best = -1;
    double best_score = 0;
    for (int code = 0; code < kBetCount; ++code) {
        const QPointF d = g.chip_centre(code) - from;
        // ahead is the distance along the arrow's direction and aside is the distance across it.
        // For example, moving right from a chip, one at (30, 0) scores 30, while one at (10, 8)
        // scores 10 + 16 = 26 and wins.
        const double ahead = d.x() * dx + d.y() * dy;
        // Chips behind the cursor, level with it or less than a pixel ahead are skipped.
        if (ahead < 1.0)
            continue;
        const double aside = std::abs(d.x() * dy) + std::abs(d.y() * dx);
        // Chips more than 2.5 times as far aside as ahead are out of the arrow's cone.
        if (aside > ahead * 2.5)
            continue;
        const double score = ahead + 2.0 * aside;
        if (best < 0 || score < best_score) {
            best = code;
            best_score = score;
        }
    }
    // When there is no chip in that direction, the cursor stays where it is.
    if (best >= 0)
        set_cursor(best);
}

void BoardPanel::confirm_from_keys()
{
    // Only when the confirm button is offered: the keys never reach further
    // than the buttons do.
    BetsPanel *panel = window()->findChild<BetsPanel *>();
    auto *button = panel ? panel->findChild<QPushButton *>(QStringLiteral("btn_confirm_bets")) : nullptr;
    if (button && button->isEnabled() && button->isVisibleTo(window()))
        button->click();
}

void BoardPanel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad flag is dropped so that keypad digits and the keypad Enter act like the main
    // keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && mods == Qt::ControlModifier) {
        confirm_from_keys();
        return;
    }
    // Ctrl, Alt and Meta combinations, other than Ctrl+Enter, go to the default handling. Shift is
    // allowed through.
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        type_digit(key - Qt::Key_0);
        return;
    }
    switch (key) {
    case Qt::Key_Left: move_cursor(-1, 0); return;
    case Qt::Key_Right: move_cursor(1, 0); return;
    case Qt::Key_Up: move_cursor(0, -1); return;
    case Qt::Key_Down: move_cursor(0, 1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter reuses the last amount, Space asks for an amount, and Backspace or Delete takes
        // the bet back. Each needs the cursor to be visible.
        if (cursor_visible_)
            controller_->place_last_amount(cursor_);
        return;
    case Qt::Key_Space:
        if (cursor_visible_)
            controller_->begin_place(cursor_);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (cursor_visible_)
            controller_->withdraw(cursor_);
        return;
    case Qt::Key_Escape:
        // Escape only hides the cursor; cursor_ keeps its bet, so the next arrow press shows it
        // again there.
        cursor_visible_ = false;
        sync_boxes();
        refresh_highlights();
        return;
    // Keys the board does not use go to the default QWidget handling.
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace dk
