/*
 * Shows a word-wrapped operator notice in a dialog 600 pixels wide, with an Ok button that closes
 * it. Each new notice resizes the dialog to its text and centres it on its screen.
 */
#include "ui/net/notification_window.h"

#include "ui/widgets/modal_windows.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dk {

Tf_notification::Tf_notification(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tf_notification"));
    setWindowTitle(QStringLiteral("Notification"));
    lbl_notification = new QLabel(QStringLiteral("Notifications:"), this);
    lbl_notification->setObjectName(QStringLiteral("lbl_notification"));
    lbl_notification->setWordWrap(true);
    btn_ok = new QPushButton(QStringLiteral("Ok"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_notification);
    layout->addWidget(btn_ok, 0, Qt::AlignHCenter);
    setFixedWidth(600);
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::close);
}

void Tf_notification::show_notification(const QString &text)
{
    lbl_notification->setText(text);
    // The height is refitted to the new text before the move, so the centring uses the final size.
    adjustSize();
    // Answerable even over a modal dialog that waits.
    show_answerable(this);
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    raise();
}

} // namespace dk
