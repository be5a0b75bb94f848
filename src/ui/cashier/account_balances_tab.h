#pragma once

#include "ui/ui_context.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace dk {

class DepositFundsPage;
class StatusPanels;
class WithdrawFundsPage;

// "Account Balances": the balances as the server last sent them, the
// "Deposit Funds" and "Withdraw Funds" sub-tabs, and below them the
// transaction log (saved or cleared by the player) and the help text.
class AccountBalancesTab : public QWidget {
    Q_OBJECT
public:
    explicit AccountBalancesTab(UiContext &ctx, QWidget *parent = nullptr);

    QLabel *lbl_deposits_balance = nullptr;
    QLabel *lbl_withdrawable_balance = nullptr;
    QTabWidget *pc_funds = nullptr;
    QWidget *ts_deposit = nullptr;
    QWidget *ts_withdraw = nullptr;
    DepositFundsPage *deposit = nullptr;
    WithdrawFundsPage *withdraw = nullptr;
    QTabWidget *pc_account_balances_log_help = nullptr;
    QWidget *ts_account_balances_log = nullptr;
    QWidget *ts_account_balances_help = nullptr;
    QPlainTextEdit *memo_account_balances_log = nullptr;
    QPushButton *btn_save_log = nullptr;
    QPushButton *btn_clear_log = nullptr;
    StatusPanels *sb_account_balances = nullptr;

    void clear_log();
    // Writes the whole log, not only what the memo shows.
    void save_log();
    // Adds lines to the cashier's log.
    void append_log(const QStringList &lines);
    // Buttons, currency types and minimum follow the game data.
    void show_game_data();

private:
    void show_balances();
    void show_log_lines(const QStringList &lines);

    UiContext &ctx_;
};

} // namespace dk
