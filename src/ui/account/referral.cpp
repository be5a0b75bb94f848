/*
 * Holds registration behind a referral code. The player types a code, the account handlers check
 * it, and the dialog closes only when referral_checked reports it accepted. Every other way out is
 * shut: closeEvent ignores the close, the empty reject turns Escape into nothing, and Alt+F4 is
 * swallowed. "Exit" still works: after a confirmation it marks the session to quit and terminates
 * the core. The read-only info text passes its focus to the code field, so typing always lands
 * there.
 */
#include "ui/account/referral.h"

#include "core/account/account_handlers.h"
#include "core/session/client_core.h"
#include "core/session/session_texts.h"
#include "ui/account/rule_edit.h"
#include "ui/widgets/desktop.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace dk {

QStringList Tf_referral::info_lines(const QString &referral_email)
{
    // The empty string becomes a blank line between the two paragraphs once the lines are joined
    // with newlines. The address follows as the last line, exactly as given.
    return {QStringLiteral("If someone has referred you to the application, "),
            QStringLiteral("please enter the Referral Code received from them."),
            QString(),
            QStringLiteral("If you have come to the application without being "),
            QStringLiteral("referred by anyone, you can request a Referral "),
            QStringLiteral("Code by sending an email to the address: "),
            referral_email};
}

// The flags ask for a customised frame with only a title bar, so no close or other buttons are
// requested.
Tf_referral::Tf_referral(UiContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_referral"));
    setWindowTitle(QStringLiteral("Registration in the application is only possible through a Referral Code"));

    lbl_referral_code = new QLabel(QStringLiteral("Referral Code:"), this);
    lbl_referral_code->setObjectName(QStringLiteral("lbl_referral_code"));
    e_referral_code = new RuleLineEdit(FieldKind::ReferralCode, QStringLiteral("e_referral_code"), this);
    btn_send = new QPushButton(QStringLiteral("Send"), this);
    btn_send->setObjectName(QStringLiteral("btn_send"));
    btn_exit = new QPushButton(QStringLiteral("Exit"), this);
    btn_exit->setObjectName(QStringLiteral("btn_exit"));
    btn_exit->setAutoDefault(false);
    memo_referral_code_info = new QPlainTextEdit(this);
    memo_referral_code_info->setObjectName(QStringLiteral("memo_referral_code_info"));
    memo_referral_code_info->setReadOnly(true);
    memo_referral_code_info->setPlainText(info_lines(ctx.core.settings.referral_email).join(u'\n'));
    memo_referral_code_info->installEventFilter(this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lbl_referral_code, 0, 0);
    grid->addWidget(e_referral_code, 0, 1);
    grid->addWidget(btn_send, 0, 2);
    grid->addWidget(memo_referral_code_info, 1, 0, 1, 3);
    grid->addWidget(btn_exit, 2, 2);
    resize(520, 260);

    connect(e_referral_code, &RuleLineEdit::text_settled, this,
            [this](const QString &t) { e_referral_code->set_valid(!t.isEmpty()); });
    connect(btn_send, &QPushButton::clicked, this, &Tf_referral::btn_sendClick);
    connect(btn_exit, &QPushButton::clicked, this, &Tf_referral::btn_exitClick);
    connect(ctx.core.account_handlers.get(), &AccountHandlers::referral_checked, this, [this](bool accepted) {
        // The button comes back on every answer, even while the dialog is hidden. Only a visible
        // dialog acts on the verdict, so an answer that arrives after it is gone changes nothing
        // else.
        btn_send->setEnabled(true);
        if (!isVisible())
            return;
        if (accepted) {
            accept();
            return;
        }
        // A refused code is selected whole and marked red, so the next keystroke replaces it.
        e_referral_code->selectAll();
        e_referral_code->set_valid(false);
    });
}

void Tf_referral::btn_sendClick()
{
    // An empty code is never sent: the field turns red and the error goes through the core's
    // report.
    if (e_referral_code->text().isEmpty()) {
        e_referral_code->set_valid(false);
        ctx_.core.report({QStringLiteral("Error: Referral Code Should Not Be Empty.")}, false);
        return;
    }
    // Held off until referral_checked arrives, so only one code is checked at a time.
    btn_send->setEnabled(false);
    ctx_.core.account_handlers->check_referral_code(e_referral_code->text());
}

void Tf_referral::btn_exitClick()
{
    // Declining the confirmation leaves the dialog exactly as it was.
    if (!ctx_.desktop.confirm(this, session_text::confirm_exit_login.toString()))
        return;
    // The quit flag is already set by the time terminate runs.
    ctx_.core.session.quit_requested = true;
    ctx_.core.terminate();
}

void Tf_referral::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restored from the task bar, the dialog stays where the player put it.
    if (event->spontaneous())
        return;
    // Each opening by the program centres the dialog in its screen's free area. Without a screen
    // it keeps its position, but the focus still moves.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    e_referral_code->setFocus();
}

bool Tf_referral::eventFilter(QObject *watched, QEvent *event)
{
    // Focus on the info text is handed to the code field. The event still goes on to QDialog
    // rather than being eaten.
    if (watched == memo_referral_code_info && event->type() == QEvent::FocusIn)
        e_referral_code->setFocus();
    return QDialog::eventFilter(watched, event);
}

void Tf_referral::keyPressEvent(QKeyEvent *event)
{
    // Alt+F4 is accepted and dropped here, so it never reaches QDialog's own key handling.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tf_referral::closeEvent(QCloseEvent *event)
{
    // Only an accepted code or "Exit" leaves this dialog.
    event->ignore();
}

// Escape and any other call to reject end here and do nothing, so the dialog stays open.
void Tf_referral::reject()
{
}

} // namespace dk
