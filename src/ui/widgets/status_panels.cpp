/*
 * Builds one framed label per initial text, named after the bar and its index, and reads or writes
 * them by position; an index out of range is ignored on set and gives an empty string on read.
 */
#include "ui/widgets/status_panels.h"

#include <QLabel>

namespace dk {

StatusPanels::StatusPanels(const QString &object_name, const QStringList &initial_texts, QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(object_name);
    setSizeGripEnabled(false);
    for (qsizetype i = 0; i < initial_texts.size(); ++i) {
        auto *label = new QLabel(initial_texts[i], this);
        label->setObjectName(object_name + QStringLiteral("_panel_") + QString::number(i));
        label->setFrameShape(QFrame::StyledPanel);
        label->setContentsMargins(4, 0, 4, 0);
        // Stretch 1 gives every panel an equal share of the bar's width.
        addWidget(label, 1);
        panels_.append(label);
    }
}

void StatusPanels::set_panel(int index, const QString &text)
{
    if (index >= 0 && index < panels_.size())
        panels_[index]->setText(text);
}

QString StatusPanels::panel(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

} // namespace dk
