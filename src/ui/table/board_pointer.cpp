// The board under the pointer: the bets a number or an outside field
// reveals, the numbers a bet covers, the clicks on an outside field, and the
// limits and statistics pop-ups beside the table.

#include "ui/table/board_panel.h"

#include "core/session/client_core.h"
#include "ui/table/bet_check_box.h"
#include "ui/table/label_colour.h"
#include "ui/table/numbers_stats.h"
#include "ui/table/table_limits.h"
#include "ui/windows.h"

#include <QLabel>
#include <QMouseEvent>

namespace dk {

void BoardPanel::reveal_number(int number)
{
    if (number < 0 || number >= kNumberCount)
        return;
    revealed_.reset();
    for (int code : BetCatalogue::instance().bets_covering(number))
        revealed_.set(std::size_t(code));
    sync_boxes();
}

void BoardPanel::reveal_outside(int code)
{
    if (code < 0 || code >= kBetCount)
        return;
    revealed_.reset();
    revealed_.set(std::size_t(code));
    sync_boxes();
}

void BoardPanel::refresh_highlights()
{
    std::uint64_t covered = 0;
    const BetCatalogue &c = BetCatalogue::instance();
    if (hovered_ >= 0)
        covered |= c.bet(hovered_).mask;
    if (cursor_visible_)
        covered |= c.bet(cursor_).mask;
    for (int n = 0; n < kNumberCount; ++n)
        set_label_text_colour(numbers_[std::size_t(n)], (covered >> n) & 1U ? QColor(Qt::yellow) : QColor(Qt::white));
}

void BoardPanel::leaveEvent(QEvent *)
{
    hide_revealed();
}

bool BoardPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        if (watched == lbl_roulette_table_limits) {
            show_beside_table(ctx_.windows.table_limits, lbl_roulette_table_limits);
        } else if (watched == lbl_random_numbers_stats) {
            show_beside_table(ctx_.windows.numbers_stats, lbl_random_numbers_stats);
        } else {
            for (int n = 0; n < kNumberCount; ++n) {
                if (watched == numbers_[std::size_t(n)])
                    reveal_number(n);
            }
            for (int code = 144; code <= 155; ++code) {
                if (watched == outside_[std::size_t(code)])
                    reveal_outside(code);
            }
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A click anywhere on an outside bet's field is a click on its spot,
        // with every check the spot makes (a disabled board takes none).
        const auto *mouse = static_cast<QMouseEvent *>(event);
        for (int code = 144; code <= 155; ++code) {
            QLabel *field = outside_[std::size_t(code)];
            if (watched == field && mouse->button() == Qt::LeftButton && field->rect().contains(mouse->position().toPoint())) {
                boxes_[std::size_t(code)]->click();
                return true;
            }
        }
    } else if (event->type() == QEvent::Leave) {
        if (watched == lbl_roulette_table_limits && ctx_.windows.table_limits)
            ctx_.windows.table_limits->close();
        else if (watched == lbl_random_numbers_stats && ctx_.windows.numbers_stats)
            ctx_.windows.numbers_stats->close();
    }
    return QWidget::eventFilter(watched, event);
}

void BoardPanel::show_beside_table(QWidget *popup, const QWidget *hovered)
{
    if (!popup)
        return;
    // At the top of the table, right of its left panel (the number history).
    QWidget *table = window();
    int left = mapToGlobal(QPoint(0, 0)).x();
    if (const auto *history = table->findChild<QWidget *>(QStringLiteral("pnl_landed_numbers")); history && history->isVisible())
        left = history->mapToGlobal(QPoint(history->width(), 0)).x();
    QRect place(QPoint(left, table->mapToGlobal(QPoint(0, 0)).y()), popup->frameGeometry().size());
    // Never under the pointer: a pop-up over its label takes the pointer from
    // it, which closes the pop-up, which gives the label the pointer again.
    // The frame the window system adds is not known before the first show.
    const QRect label(hovered->mapToGlobal(QPoint(0, 0)), hovered->size());
    constexpr int kFrameAllowance = 12;
    if (place.adjusted(-kFrameAllowance, -kFrameAllowance, kFrameAllowance, kFrameAllowance).intersects(label))
        place.moveLeft(label.right() + 1 + kFrameAllowance);
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->move(place.topLeft());
    popup->show();
}

} // namespace dk
