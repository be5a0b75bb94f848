#pragma once

#include "core/cashier/history_search.h"
#include "ui/ui_context.h"

#include <QWidget>

#include <array>

class QLabel;
class QPushButton;
class QTabWidget;

namespace dk {

class AccountBalancesTab;
class HistorySearchTab;
class StatusPanels;

// The cashier: account balances (payments and withdrawals) and the seven
// history searches. The balances follow the session.
class Tf_cashier : public QWidget {
    Q_OBJECT
public:
    explicit Tf_cashier(UiContext &ctx, QWidget *parent = nullptr);

    // History searches are unavailable while a round is played.
    void set_searches_enabled(bool enabled);

    static constexpr int kSearchKinds = kSearchKindCount;

    QTabWidget *pc_cashier = nullptr;
    AccountBalancesTab *ts_account_balances = nullptr;
    StatusPanels *sb_account_balances = nullptr;
    QLabel *lbl_deposits_balance = nullptr;
    QLabel *lbl_withdrawable_balance = nullptr;
    // In tab order: deposits, tickets, referrals, referral earnings, fans,
    // winnings, withdraws.
    std::array<HistorySearchTab *, kSearchKinds> search_tabs{};
    std::array<QPushButton *, kSearchKinds> search_buttons{};
    std::array<QLabel *, kSearchKinds> search_infos{};

    HistorySearchTab *search_tab(SearchKind kind) const { return search_tabs[std::size_t(kind)]; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    UiContext &ctx_;
};

} // namespace dk
