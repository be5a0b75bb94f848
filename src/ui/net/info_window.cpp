#include "ui/net/info_window.h"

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
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (!isVisible()) {
        show();
        // Centre on the desktop the first time it appears.
        if (const QScreen *s = screen()) {
            const QRect r = s->availableGeometry();
            move(r.center() - rect().center());
        }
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
