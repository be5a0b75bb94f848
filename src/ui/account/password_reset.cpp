/*
 * Lets the player ask for a password reset by player name or e-mail: the request goes through the
 * account handlers and the dialog waits for the server's answer. The constructor wires three
 * paths. The name field's settled text sets its colour. The reset button sends the request and
 * disables itself. The handlers' password_reset_answered signal either brings the button back
 * under a failure title or accepts the dialog. open_from_login clears the form before each
 * showing, so every visit starts empty.
 */
#include "ui/account/password_reset.h"

#include "core/account/account_handlers.h"
#include "core/session/client_core.h"
#include "ui/account/rule_edit.h"
#include "ui/widgets/desktop.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace dk {

Tf_password_reset::Tf_password_reset(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_password_reset"));
    setWindowTitle(QStringLiteral("Password Reset"));
    e_player_name = new RuleLineEdit(FieldKind::PlayerName, QStringLiteral("e_player_name"), this);
    e_email = new RuleLineEdit(FieldKind::Email, QStringLiteral("e_email"), this);
    btn_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_cancel->setAutoDefault(false);
    btn_reset_password = new QPushButton(QStringLiteral("Reset Password"), this);
    btn_reset_password->setObjectName(QStringLiteral("btn_reset_password"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Player Name:"), this), 0, 0);
    grid->addWidget(e_player_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Email:"), this), 1, 0);
    grid->addWidget(e_email, 1, 1, 1, 2);
    grid->addWidget(btn_cancel, 2, 1);
    grid->addWidget(btn_reset_password, 2, 2);
    resize(520, 130);

    // Only an empty name turns red. The e-mail field has no such rule, since either field alone is
    // enough to send.
    connect(e_player_name, &RuleLineEdit::text_settled, this,
            [this](const QString &t) { e_player_name->set_valid(!t.isEmpty()); });
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_reset_password, &QPushButton::clicked, this, &Tf_password_reset::btn_reset_passwordClick);
    connect(ctx.core.account_handlers.get(), &AccountHandlers::password_reset_answered, this,
            [this](const QString &code, const QString &) {
                // Code "0" is a refusal, and the button comes back so the player can retry. Code
                // "1" accepts and closes the dialog. Any other code leaves it waiting with the
                // button disabled. The second argument is not used.
                if (code == u"0") {
                    setWindowTitle(QStringLiteral("Password Reset Failed | Please try again or contact support."));
                    btn_reset_password->setEnabled(true);
                } else if (code == u"1") {
                    accept();
                }
            });
}

void Tf_password_reset::open_from_login()
{
    setWindowTitle(QStringLiteral("Password Reset | Enter your player name or email to reset password."));
    e_player_name->clear();
    e_email->clear();
    // Clearing a non-empty name settles it as empty, which paints the field red. Marking it valid
    // after the clear keeps a fresh form white.
    e_player_name->set_valid(true);
    btn_reset_password->setEnabled(true);
    setWindowModality(Qt::ApplicationModal);
    open();
}

void Tf_password_reset::btn_reset_passwordClick()
{
    // Only both fields empty stops the request. With one filled, both texts are passed as they
    // are, the empty one included.
    if (e_player_name->text().isEmpty() && e_email->text().isEmpty()) {
        ctx_.desktop.inform(this, QStringLiteral("Please fill in either Player Name or Email."));
        return;
    }
    // Stays disabled until an answer arrives, so a second click cannot send a second request.
    btn_reset_password->setEnabled(false);
    ctx_.core.account_handlers->reset_password(e_player_name->text(), e_email->text());
}

} // namespace dk
