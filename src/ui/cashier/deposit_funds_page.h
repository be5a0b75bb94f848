#pragma once

#include "ui/ui_context.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace dk {

// "Deposit Funds": the four top-up cards with their "Buy" buttons, and the
// Payment ID that adds a bought card to the deposits, with the gauge of the
// 30-second wait for the payment's status.
class DepositFundsPage : public QWidget {
    Q_OBJECT
public:
    explicit DepositFundsPage(UiContext &ctx, QWidget *parent = nullptr);

    // A "Buy" button works only for a card the game data offers.
    void show_card_offers();

    static constexpr std::array<int, 4> kCardTokens = {25, 50, 100, 300};
    std::array<QPushButton *, 4> btn_buy_top_up_card{};
    QWidget *pnl_add_payment = nullptr;
    QLineEdit *e_payment_id = nullptr;
    QPushButton *btn_add_payment = nullptr;
    QProgressBar *get_payment_status_gauge = nullptr;

private:
    void payment_id_changed();
    void add_payment_clicked();
    void show_payment_state();

    UiContext &ctx_;
};

// A field that takes digits only (Backspace and the editing keys pass).
QLineEdit *make_digits_edit(const QString &object_name, int max_length, QWidget *parent);

} // namespace dk
