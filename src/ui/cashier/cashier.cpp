/*
 * Builds the Cashier window as a tab widget holding the Account Balances tab followed by one
 * history search tab per search kind. Each search tab is stored at its kind's index, along with
 * its search button and info label. When the program shows the window, it is shrunk to fit the
 * screen's available area and centred, search tabs without results are reset, and the deposit card
 * offers are refreshed. Opening or closing the searches is passed to the cashier handlers.
 */
#include "ui/cashier/cashier.h"

#include "core/cashier/cashier_handlers.h"
#include "core/session/client_core.h"
#include "ui/cashier/account_balances_tab.h"
#include "ui/cashier/deposit_funds_page.h"
#include "ui/cashier/history_search_tab.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dk {

Tf_cashier::Tf_cashier(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_cashier"));
    setWindowTitle(QStringLiteral("Cashier"));
    pc_cashier = new QTabWidget(this);
    pc_cashier->setObjectName(QStringLiteral("pc_cashier"));

    ts_account_balances = new AccountBalancesTab(ctx, pc_cashier);
    // Shortcuts to widgets owned by the balances tab.
    sb_account_balances = ts_account_balances->sb_account_balances;
    lbl_deposits_balance = ts_account_balances->lbl_deposits_balance;
    lbl_withdrawable_balance = ts_account_balances->lbl_withdrawable_balance;
    pc_cashier->addTab(ts_account_balances, QStringLiteral("Account Balances"));

    for (SearchKind kind : search_kinds()) {
        auto *tab = new HistorySearchTab(ctx, kind, pc_cashier);
        pc_cashier->addTab(tab, search_kind(kind).caption);
        // The kind's numeric value is its array slot, so every kind from search_kinds must fall
        // within the arrays' size.
        const std::size_t i = std::size_t(kind);
        search_tabs[i] = tab;
        search_buttons[i] = tab->btn_search;
        search_infos[i] = tab->lbl_search_info;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pc_cashier, 1);
    resize(900, 640);
}

void Tf_cashier::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restored from the task bar, the window keeps its place and size.
    if (event->spontaneous())
        return;
    // Falls back to the primary screen when the window has none yet.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Each side is capped separately: 900×640 on an 800×700 area becomes 800×640.
        resize(size().boundedTo(available.size()));
        QRect frame = frameGeometry();
        frame.moveCenter(available.center());
        move(frame.topLeft());
    }
    for (HistorySearchTab *tab : search_tabs)
        tab->reset_if_empty();
    ts_account_balances->deposit->show_card_offers();
}

void Tf_cashier::set_searches_enabled(bool enabled)
{
    ctx_.core.cashier_handlers->set_searches_open(enabled);
}

} // namespace dk
