#include "ui/net/info_window.h"

#include "ui/widgets/modal_windows.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dk {

Tf_info::Tf_info(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Tf_info"));
    setWindowTitle(QStringLiteral("Info"));
    setStyleSheet(QStringLiteral("QDialog { background: black; }"
                                 "QPlainTextEdit { background: black; color: white; border: 1px solid #444; }"));
    memo_box = new QPlainTextEdit(this);
    memo_box->setObjectName(QStringLiteral("memo_box"));
    memo_box->setReadOnly(true);
    btn_ok = new QPushButton(QStringLiteral("Ok"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memo_box);
    layout->addWidget(btn_ok, 0, Qt::AlignHCenter);
    setFixedSize(560, 260);
    connect(btn_ok, &QPushButton::clicked, this, &Tf_info::btn_okClick);
}

void Tf_info::report(const QStringList &lines, bool fatal, bool modal)
{
    memo_box->clear();
    // One block per line, an empty line included as an empty block.
    memo_box->setPlainText(lines.join(u'\n'));
    if (fatal)
        fatal_ = true;
    // Whether the caller waits is its own affair (nobody runs a nested loop
    // here); the window itself is always application-modal. A report that
    // was not would be blocked by whatever modal dialog lies under it (the
    // login, the referral, the account window), and "Ok" could never be
    // pressed. The newest modal window takes the input, so the report is
    // answered first and the dialog under it takes input again afterwards.
    Q_UNUSED(modal);
    const bool was_visible = isVisible();
    show_application_modal(this);
    // Centre on the desktop when it comes up.
    if (const QScreen *s = screen(); s && !was_visible) {
        const QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
    raise();
    activateWindow();
}

void Tf_info::btn_okClick()
{
    if (fatal_) {
        Q_EMIT terminate_requested();
        return;
    }
    closing_by_ok_ = true;
    hide();
    closing_by_ok_ = false;
}

void Tf_info::keyPressEvent(QKeyEvent *event)
{
    // Alt+F4 and Escape do not dismiss the report; "Ok" is the only way.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F4 && event->modifiers() & Qt::AltModifier)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tf_info::closeEvent(QCloseEvent *event)
{
    if (!closing_by_ok_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Tf_info::reject()
{
    // Only "Ok" dismisses the report.
}

} // namespace dk
