#pragma once

#include "ui/ui_context.h"

#include <QDialog>

class QPushButton;

namespace dk {

class RuleLineEdit;

// Asks the server to reset the password of an account named by player name
// or e-mail address; on success the login dialog gets the new password.
class Tf_password_reset : public QDialog {
    Q_OBJECT
public:
    explicit Tf_password_reset(UiContext &ctx, QWidget *parent = nullptr);

    // The login dialog's reset link: a fresh form, shown modally.
    void open_from_login();

    RuleLineEdit *e_player_name = nullptr;
    RuleLineEdit *e_email = nullptr;
    QPushButton *btn_cancel = nullptr;
    QPushButton *btn_reset_password = nullptr;

private:
    void btn_reset_passwordClick();

    UiContext &ctx_;
};

} // namespace dk
