#pragma once

#include <QObject>

class QWidget;

namespace dk {

// Moves a top-level window back inside the available area of its screen,
// keeping its size. A window larger than the area keeps its top-left corner
// (and so its title bar) on the screen.
void keep_on_screen(QWidget *window);

// Shrinks a top-level window that does not fit the available area of its
// screen (never below its minimum size), then keeps it on the screen.
void fit_to_screen(QWidget *window);

// Fits every window it watches (installed as their event filter) to its
// screen as the window comes up.
class ScreenFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace dk
