#include "ui/rng/numbers_memo.h"

#include <QMimeData>
#include <QTextCursor>

namespace dk {

NumbersMemo::NumbersMemo(const QString &object_name, QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(object_name);
    setReadOnly(true);
    // A number longer than a line (none is) would rather overflow than break.
    setWordWrapMode(QTextOption::WordWrap);
}

void NumbersMemo::set_list(const QString &list)
{
    list_ = list;
    QString shown = list;
    shown.replace(u',', QStringLiteral(",") + kBreak);
    setPlainText(shown);
}

QMimeData *NumbersMemo::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(textCursor().selectedText().remove(kBreak));
    return data;
}

} // namespace dk
