#pragma once

#include "ui/account/my_lover_tab.h"
#include "ui/ui_context.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

namespace dk {

class AvatarImage;
class NoteEdit;
class RuleLineEdit;

// The account window: registers a new account or updates the existing one
// ("My Profile"), and holds the lover tab. Which of the two it does follows
// the session's account mode.
class Tf_my_account : public QDialog {
    Q_OBJECT
public:
    explicit Tf_my_account(UiContext &ctx, QWidget *parent = nullptr);

    QTabWidget *pgc_my_account = nullptr;
    QWidget *ts_my_profile = nullptr;
    MyLoverTab *ts_my_lover = nullptr;

    QLabel *lbl_SN_value = nullptr;
    RuleLineEdit *e_player_name = nullptr;
    AvatarImage *img_my_avatar = nullptr;
    RuleLineEdit *e_password = nullptr;
    RuleLineEdit *e_retype_password = nullptr;
    RuleLineEdit *e_email = nullptr;
    NoteEdit *memo_note = nullptr;
    QWidget *pnl_my_profile_buttons = nullptr;
    QPushButton *btn_set_my_avatar = nullptr;
    QPushButton *btn_cancel = nullptr;
    QPushButton *btn_send = nullptr;

    // The lover tab's label of the own lover ("Not Set" when none).
    QLabel *lbl_my_lover = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *build_profile_tab();
    void fill_from_login();
    void btn_sendClick();
    void passwords_changed();

    UiContext &ctx_;
};

} // namespace dk
