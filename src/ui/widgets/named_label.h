#pragma once

#include <QLabel>

namespace dk {

// A label carrying its control name, so tests and the other windows find it.
inline QLabel *named_label(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace dk
