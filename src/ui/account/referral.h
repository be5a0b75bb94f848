#pragma once

#include "ui/ui_context.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace dk {

class RuleLineEdit;

// The gate to registration: a new account needs an existing player's
// referral code. It closes only when the server accepts a code; "Exit" ends
// the program.
class Tf_referral : public QDialog {
    Q_OBJECT
public:
    explicit Tf_referral(UiContext &ctx, QWidget *parent = nullptr);

    QLabel *lbl_referral_code = nullptr;
    RuleLineEdit *e_referral_code = nullptr;
    QPushButton *btn_send = nullptr;
    QPushButton *btn_exit = nullptr;
    QPlainTextEdit *memo_referral_code_info = nullptr;

    static QStringList info_lines(const QString &referral_email);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void btn_sendClick();
    void btn_exitClick();

    UiContext &ctx_;
};

} // namespace dk
