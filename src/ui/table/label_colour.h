#pragma once

#include <QColor>
#include <QLabel>

namespace dk {

// Sets a label's text colour (the board's and the statistics' white and
// yellow), leaving it alone when it already has it.
inline void set_label_text_colour(QLabel *label, const QColor &colour)
{
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace dk
