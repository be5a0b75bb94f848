/*
 * Keeps top-level windows inside their screen's available area: fit_to_screen shrinks a window
 * that is too big and then calls keep_on_screen to move it, and ScreenFitter runs this on each
 * top-level window's Show event.
 */
#include "ui/widgets/screen_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace dk {
namespace {

// The window's frame around its client area, as far as the window system
// has told it (nothing before the window is first decorated).
QSize frame_extra(const QWidget *window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

} // namespace

void keep_on_screen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    QPoint to = frame.topLeft();
    // Area right edge 1919 and a frame at x 1800, 400 wide, give right 2199, so x becomes 1920 -
    // 400 = 1520.
    if (frame.right() > area.right())
        to.setX(area.right() + 1 - frame.width());
    if (frame.bottom() > area.bottom())
        to.setY(area.bottom() + 1 - frame.height());
    // The left and top limits come last, so they win over the right and bottom ones for a window
    // larger than the area.
    to.setX(std::max(to.x(), area.left()));
    to.setY(std::max(to.y(), area.top()));
    if (to != frame.topLeft())
        window->move(to);
}

void fit_to_screen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size() - frame_extra(window);
    const QSize size = window->size();
    // The minimum size wins over the room, so the result can still exceed the area; keep_on_screen
    // then keeps its top left visible.
    const QSize fitted = size.boundedTo(room).expandedTo(window->minimumSize());
    if (fitted != size)
        window->resize(fitted);
    keep_on_screen(window);
}

bool ScreenFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow())
            fit_to_screen(window);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dk
