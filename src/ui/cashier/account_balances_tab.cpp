/*
 * Builds the Account Balances tab: bold balance labels, the Deposit and Withdraw pages, a Log and
 * Help tab pair, and a status bar of balance panels plus a minimum. Texts come from the session
 * and the cashier handlers, and the tab follows balances_changed and game_loaded to refresh
 * labels, panels, card offers, currency types and the amount check. The memo mirrors the cashier's
 * log: writes and clears go to the handlers, which signal back through log_requested or
 * log_cleared. Save Log writes the handlers' whole log rather than the memo's text.
 */
#include "ui/cashier/account_balances_tab.h"

#include "core/cashier/cashier_handlers.h"
#include "core/cashier/cashier_texts.h"
#include "core/session/client_core.h"
#include "ui/cashier/deposit_funds_page.h"
#include "ui/cashier/withdraw_funds_page.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/status_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dk {
namespace {

// The memo shows the latest lines of a long session; the cashier keeps them
// all for Save Log.
constexpr int kLogLines = 5000;

} // namespace

AccountBalancesTab::AccountBalancesTab(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("ts_account_balances"));
    auto *layout = new QVBoxLayout(this);

    auto *labels = new QHBoxLayout;
    lbl_deposits_balance = new QLabel(this);
    lbl_deposits_balance->setObjectName(QStringLiteral("lbl_deposits_balance"));
    lbl_withdrawable_balance = new QLabel(this);
    lbl_withdrawable_balance->setObjectName(QStringLiteral("lbl_withdrawable_balance"));
    for (QLabel *l : {lbl_deposits_balance, lbl_withdrawable_balance}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        labels->addWidget(l);
    }
    labels->addStretch(1);
    layout->addLayout(labels);

    pc_funds = new QTabWidget(this);
    pc_funds->setObjectName(QStringLiteral("pc_funds"));
    deposit = new DepositFundsPage(ctx, pc_funds);
    // ts_deposit and deposit point to the same page, once as a plain widget and once with its own
    // type; ts_withdraw and withdraw likewise.
    ts_deposit = deposit;
    ts_deposit->setObjectName(QStringLiteral("ts_deposit"));
    withdraw = new WithdrawFundsPage(ctx, pc_funds);
    ts_withdraw = withdraw;
    ts_withdraw->setObjectName(QStringLiteral("ts_withdraw"));
    pc_funds->addTab(ts_deposit, QStringLiteral("Deposit Funds"));
    pc_funds->addTab(ts_withdraw, QStringLiteral("Withdraw Funds"));
    layout->addWidget(pc_funds, 1);

    pc_account_balances_log_help = new QTabWidget(this);
    pc_account_balances_log_help->setObjectName(QStringLiteral("pc_account_balances_log_help"));
    ts_account_balances_log = new QWidget(pc_account_balances_log_help);
    ts_account_balances_log->setObjectName(QStringLiteral("ts_account_balances_log"));
    auto *log = new QVBoxLayout(ts_account_balances_log);
    memo_account_balances_log = new QPlainTextEdit(ts_account_balances_log);
    memo_account_balances_log->setObjectName(QStringLiteral("memo_account_balances_log"));
    memo_account_balances_log->setAccessibleName(QStringLiteral("Log"));
    memo_account_balances_log->setReadOnly(true);
    memo_account_balances_log->setMaximumBlockCount(kLogLines);
    memo_account_balances_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto *buttons = new QHBoxLayout;
    btn_save_log = new QPushButton(QStringLiteral("Save Log"), ts_account_balances_log);
    btn_save_log->setObjectName(QStringLiteral("btn_save_log"));
    btn_clear_log = new QPushButton(QStringLiteral("Clear Log"), ts_account_balances_log);
    btn_clear_log->setObjectName(QStringLiteral("btn_clear_log"));
    buttons->addWidget(btn_save_log);
    buttons->addWidget(btn_clear_log);
    buttons->addStretch(1);
    log->addWidget(memo_account_balances_log, 1);
    log->addLayout(buttons);
    ts_account_balances_help = new QWidget(pc_account_balances_log_help);
    ts_account_balances_help->setObjectName(QStringLiteral("ts_account_balances_help"));
    auto *help_layout = new QVBoxLayout(ts_account_balances_help);
    auto *help = new QLabel(account_balances_help().join(u'\n'), ts_account_balances_help);
    help->setObjectName(QStringLiteral("lbl_account_balances_help"));
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    help_layout->addWidget(help, 1);
    pc_account_balances_log_help->addTab(ts_account_balances_log, QStringLiteral("Log"));
    pc_account_balances_log_help->addTab(ts_account_balances_help, QStringLiteral("Help"));
    // Help is shown first, and the funds sub-tab connection below brings it back whenever the
    // player switches between Deposit and Withdraw.
    pc_account_balances_log_help->setCurrentWidget(ts_account_balances_help);
    layout->addWidget(pc_account_balances_log_help, 1);

    // The panels are the session's balance texts followed by "Min: 0"; the minimum sits at index 4
    // when balance_panels yields four texts, which is where minimum_shown writes it.
    sb_account_balances = new StatusPanels(QStringLiteral("sb_account_balances"),
                                           balance_panels(ctx.core.session) << QStringLiteral("Min: 0"), this);
    layout->addWidget(sb_account_balances);
    CashierHandlers *h = ctx.core.cashier_handlers.get();
    // The memo starts with everything logged so far, cut by the block cap to the last 5000 lines.
    memo_account_balances_log->setPlainText(h->log().text());
    show_balances();

    connect(pc_funds, &QTabWidget::currentChanged, this,
            [this] { pc_account_balances_log_help->setCurrentWidget(ts_account_balances_help); });
    connect(btn_save_log, &QPushButton::clicked, this, &AccountBalancesTab::save_log);
    connect(btn_clear_log, &QPushButton::clicked, this, &AccountBalancesTab::clear_log);
    // append_log writes to the handlers only; the memo receives lines when the handlers emit
    // log_requested.
    connect(h, &CashierHandlers::log_requested, this, &AccountBalancesTab::show_log_lines);
    // After a clear the memo is reloaded from the handlers' log instead of being emptied.
    connect(h, &CashierHandlers::log_cleared, this,
            [this, h] { memo_account_balances_log->setPlainText(h->log().text()); });
    connect(withdraw, &WithdrawFundsPage::minimum_shown, this,
            [this](int minimum) { sb_account_balances->set_panel(4, QStringLiteral("Min: ") + QString::number(minimum)); });
    connect(&ctx.core.session, &SessionState::balances_changed, this, &AccountBalancesTab::show_balances);
    connect(&ctx.core.game, &GameState::game_loaded, this, &AccountBalancesTab::show_game_data);
}

void AccountBalancesTab::show_balances()
{
    // Panels 0 and 3 also feed the two labels, so a deposits text of "120" shows "120 tokens"; at
    // least four panels are needed.
    const QStringList panels = balance_panels(ctx_.core.session);
    for (int i = 0; i < panels.size(); ++i)
        sb_account_balances->set_panel(i, panels[i]);
    lbl_deposits_balance->setText(panels[0] + QStringLiteral(" tokens"));
    lbl_withdrawable_balance->setText(panels[3] + QStringLiteral(" tokens"));
    // The withdrawable balance bounds the amount.
    withdraw->check_amount();
}

// Runs when a game loads: card offers, then currency types, then the amount is checked against the
// new data.
void AccountBalancesTab::show_game_data()
{
    deposit->show_card_offers();
    withdraw->fill_currency_types();
    withdraw->check_amount();
}

void AccountBalancesTab::append_log(const QStringList &lines)
{
    ctx_.core.cashier_handlers->write_log(lines);
}

void AccountBalancesTab::show_log_lines(const QStringList &lines)
{
    for (const QString &line : lines)
        memo_account_balances_log->appendPlainText(line);
    // The newest lines in sight, whatever the player scrolled to before.
    memo_account_balances_log->moveCursor(QTextCursor::End);
    memo_account_balances_log->ensureCursorVisible();
    // New lines bring the Log page forward, even when Help was showing.
    pc_account_balances_log_help->setCurrentWidget(ts_account_balances_log);
}

void AccountBalancesTab::clear_log()
{
    ctx_.core.cashier_handlers->clear_log();
}

void AccountBalancesTab::save_log()
{
    const QString path = ctx_.desktop.save_file_name(this, QStringLiteral("Save Log"),
                                                     QStringLiteral("Text files (*.txt);;All files (*.*)"),
                                                     QStringLiteral("txt"));
    // With no path chosen nothing is written.
    if (path.isEmpty())
        return;
    // Everything the session logged, also the lines the memo no longer shows.
    QSaveFile file(path);
    // Open, write and commit are chained; the first failure skips the rest, and the warning shows
    // the file's error string.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !ctx_.core.cashier_handlers->log().write_to(file) ||
        !file.commit())
        ctx_.desktop.warn(this, QStringLiteral("The log could not be saved to ") + path + QStringLiteral(": ") +
                                    file.errorString());
}

} // namespace dk
