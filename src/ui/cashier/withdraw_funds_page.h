#pragma once

#include "core/cashier/cashier_texts.h"
#include "ui/ui_context.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace dk {

class RuleLineEdit;

// "Withdraw Funds": the amount, the two destinations (exactly one is
// checked), the crypto wallet of the external one and the request button,
// enabled only while the amount passes its check.
class WithdrawFundsPage : public QWidget {
    Q_OBJECT
public:
    explicit WithdrawFundsPage(UiContext &ctx, QWidget *parent = nullptr);

    // The amount check, also after the balances change; shows the
    // destination's minimum.
    void check_amount();
    // The currency types of the game data.
    void fill_currency_types();
    // After a response: an empty amount, the external account, no currency
    // and no wallet.
    void reset_form();
    WithdrawalRequest form() const;

    QLineEdit *e_withdraw_amount = nullptr;
    QCheckBox *ckb_internal_account = nullptr;
    QCheckBox *ckb_external_account = nullptr;
    QWidget *pnl_crypto_wallet = nullptr;
    QComboBox *cmb_currency_type = nullptr;
    RuleLineEdit *e_wallet_address = nullptr;
    QPushButton *btn_request_withdrawal = nullptr;

Q_SIGNALS:
    // "Min: " + this goes to the balances status bar.
    void minimum_shown(int minimum);

private:
    void destination_toggled(QCheckBox *box, bool checked);
    void request_clicked();

    UiContext &ctx_;
    bool amount_typed_ = false; // since the form started
};

} // namespace dk
