/*
 * Keeps the tab widget from laying itself out again when nothing's size changed. Each layout
 * request compares the bar's and page stack's size hints with the last set let through, and
 * swallows the request when they are equal.
 */
#include "ui/game/room_tabs.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabBar>

namespace dk {

RoomTabs::RoomTabs(QWidget *parent)
    : QTabWidget(parent)
{
}

RoomTabs::Hints RoomTabs::hints() const
{
    // The page stack is looked up among direct children only; without one, both page hints stay
    // empty sizes.
    const auto *pages = findChild<const QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    Hints h{tabBar()->sizeHint(), tabBar()->minimumSizeHint(), {}, {}};
    if (pages) {
        h.pages = pages->sizeHint();
        h.pages_min = pages->minimumSizeHint();
    }
    return h;
}

bool RoomTabs::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        const Hints now = hints();
        // The first request always passes, so that laid_out_ holds real hints before any
        // comparison.
        if (ever_laid_out_ && now == laid_out_)
            return true;
        laid_out_ = now;
        ever_laid_out_ = true;
    }
    return QTabWidget::event(event);
}

} // namespace dk
