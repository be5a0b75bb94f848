#pragma once

#include "ui/ui_context.h"

#include <QDialog>
#include <QLabel>

class QPushButton;
class QTimer;

namespace dk {

class RuleLineEdit;

// A label that acts as a link.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The last step of start-up: asks the server whether a login is possible,
// counts down on the button while the server makes the player wait, and logs
// in. It can only be left through "Exit" or a successful login.
class Tf_login : public QDialog {
    Q_OBJECT
public:
    explicit Tf_login(UiContext &ctx, QWidget *parent = nullptr);

    QLabel *lbl_sn = nullptr;
    QLabel *lbl_SN_value = nullptr;
    QLabel *lbl_password = nullptr;
    RuleLineEdit *e_password = nullptr;
    QPushButton *btn_login = nullptr;
    QPushButton *btn_exit = nullptr;
    LinkLabel *lbl_password_reset_info = nullptr;
    QTimer *user_login_checker = nullptr;
    QTimer *user_login_timer = nullptr;
    // user_login_timer's tag: the seconds left.
    int user_login_timer_tag = 0;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void btn_loginClick();
    void btn_exitClick();
    void start_wait(int seconds);
    void user_login_timerTimer();
    void on_refused(const QString &code);

    UiContext &ctx_;
    bool leaving_ = false;
};

} // namespace dk
