#include "ui/cashier/cashier.h"

#include "core/session/client_core.h"
#include "core/session/session_texts.h"
#include "ui/widgets/status_panels.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dk {
namespace {

struct SearchKind {
    const char16_t *tab;
    const char16_t *caption;
    const char16_t *button;
    const char16_t *info;
};

constexpr std::array<SearchKind, Tf_cashier::kSearchKinds> kSearches = {{
    {u"ts_deposits", u"Deposits", u"btn_search_deposits", u"lbl_search_deposits_info"},
    {u"ts_tickets", u"Tickets", u"btn_search_tickets", u"lbl_search_tickets_info"},
    {u"ts_referrals", u"Referrals", u"btn_search_referrals", u"lbl_search_referrals_info"},
    {u"ts_referrals_earnings", u"Referrals Earnings", u"btn_search_referral_earnings",
     u"lbl_search_referrals_earnings_info"},
    {u"ts_fans", u"Fans", u"btn_search_fans", u"lbl_search_fans_info"},
    {u"ts_winnings", u"Winnings", u"btn_search_winnings", u"lbl_search_winnings_info"},
    {u"ts_withdraws", u"Withdraws", u"btn_search_withdraws", u"lbl_search_withdraws_info"},
}};

} // namespace

Tf_cashier::Tf_cashier(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_cashier"));
    setWindowTitle(QStringLiteral("Cashier"));
    pc_cashier = new QTabWidget(this);
    pc_cashier->setObjectName(QStringLiteral("pc_cashier"));

    ts_account_balances = new QWidget(pc_cashier);
    ts_account_balances->setObjectName(QStringLiteral("ts_account_balances"));
    auto *balances = new QVBoxLayout(ts_account_balances);
    lbl_deposits_balance = new QLabel(deposits_balance_text(QStringLiteral("0")) + QStringLiteral(" tokens"),
                                      ts_account_balances);
    lbl_deposits_balance->setObjectName(QStringLiteral("lbl_deposits_balance"));
    lbl_withdrawable_balance = new QLabel(withdrawable_balance_text(0) + QStringLiteral(" tokens"), ts_account_balances);
    lbl_withdrawable_balance->setObjectName(QStringLiteral("lbl_withdrawable_balance"));
    balances->addWidget(lbl_deposits_balance);
    balances->addWidget(lbl_withdrawable_balance);
    balances->addStretch(1);
    pc_cashier->addTab(ts_account_balances, QStringLiteral("Account Balances"));

    for (int i = 0; i < kSearchKinds; ++i) {
        const SearchKind &k = kSearches[std::size_t(i)];
        auto *tab = new QWidget(pc_cashier);
        tab->setObjectName(QString::fromUtf16(k.tab));
        auto *layout = new QVBoxLayout(tab);
        auto *button = new QPushButton(QStringLiteral("Search"), tab);
        button->setObjectName(QString::fromUtf16(k.button));
        button->setToolTip(QStringLiteral("Search - Disabled on Round Start - Enabled on Round Stop"));
        auto *info = new QLabel(
            QStringLiteral("Search functionality will become available once optimal server conditions are detected. "),
            tab);
        info->setObjectName(QString::fromUtf16(k.info));
        info->setVisible(false);
        layout->addWidget(button, 0, Qt::AlignLeft);
        layout->addWidget(info);
        layout->addStretch(1);
        pc_cashier->addTab(tab, QString::fromUtf16(k.caption));
        search_tabs[std::size_t(i)] = tab;
        search_buttons[std::size_t(i)] = button;
        search_infos[std::size_t(i)] = info;
    }

    sb_account_balances = new StatusPanels(
        QStringLiteral("sb_account_balances"),
        {deposits_balance_text(QStringLiteral("0")), winnings_balance_text(QStringLiteral("0")),
         referrals_balance_text(QStringLiteral("0")), withdrawable_balance_text(0), QStringLiteral("Min: 0")},
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pc_cashier, 1);
    layout->addWidget(sb_account_balances);
    resize(760, 480);

    connect(&ctx.core.session, &SessionState::balances_changed, this, &Tf_cashier::show_balances);
    connect(&ctx.core.game, &GameState::game_loaded, this, &Tf_cashier::show_minimum_withdrawal);
}

void Tf_cashier::show_balances()
{
    const SessionState &s = ctx_.core.session;
    sb_account_balances->set_panel(0, deposits_balance_text(s.deposits_text));
    sb_account_balances->set_panel(1, winnings_balance_text(s.winnings_text));
    sb_account_balances->set_panel(2, referrals_balance_text(s.referrals_text));
    sb_account_balances->set_panel(3, withdrawable_balance_text(s.withdrawable_balance()));
    lbl_deposits_balance->setText(sb_account_balances->panel(0) + QStringLiteral(" tokens"));
    lbl_withdrawable_balance->setText(sb_account_balances->panel(3) + QStringLiteral(" tokens"));
}

void Tf_cashier::show_minimum_withdrawal()
{
    sb_account_balances->set_panel(4, QStringLiteral("Min: ") + QString::number(ctx_.core.game.minimum_withdrawal));
}

void Tf_cashier::set_searches_enabled(bool enabled)
{
    for (int i = 0; i < kSearchKinds; ++i) {
        search_buttons[std::size_t(i)]->setEnabled(enabled);
        search_infos[std::size_t(i)]->setVisible(!enabled);
    }
}

} // namespace dk
