/*
 * Builds the player's dashboard window and keeps it in step with the core. The top holds the
 * player's avatar, name and the game, round and timer lines. Below is a stacked area whose only
 * page holds the referral and fan counters. The constructor lays out the controls, connects render
 * to the game's dashboard change and to the session's login completion, then renders once so the
 * window opens with current values. Render reads every shown value again from the session and the
 * dashboard counters, so extra calls only repeat the same texts.
 */
#include "ui/game/my_dashboard.h"

#include "core/game/game_state.h"
#include "core/net/wire_values.h"
#include "core/session/client_core.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/named_label.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dk {

Tf_my_dashboard::Tf_my_dashboard(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_my_dashboard"));
    setWindowTitle(QStringLiteral("My Dashboard"));
    resize(430, 300);

    img_my_avatar = new AvatarImage(QStringLiteral("img_my_avatar"), this);
    img_my_avatar->setFixedSize(96, 96);
    // The avatar is left to the image itself; render never touches it.
    img_my_avatar->follow_own_avatar(ctx.core);
    lbl_my_player_name = named_label(QStringLiteral("lbl_my_player_name"), QStringLiteral("-"), this);
    // The name is bold and three points larger than the default font; with a 9-point default it
    // shows at 12.
    QFont big = lbl_my_player_name->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    lbl_my_player_name->setFont(big);

    auto *game = new QFormLayout;
    lbl_game_info = named_label(QStringLiteral("lbl_game_info"), QStringLiteral("-"), this);
    lbl_round_info = named_label(QStringLiteral("lbl_round_info"), QStringLiteral("-"), this);
    lbl_round_timer = named_label(QStringLiteral("lbl_round_timer"), QStringLiteral("-"), this);
    game->addRow(QStringLiteral("Game Info:"), lbl_game_info);
    game->addRow(QStringLiteral("Round Info:"), lbl_round_info);
    game->addRow(QStringLiteral("Round Timer:"), lbl_round_timer);

    auto *head = new QGridLayout;
    // The avatar spans both rows of column 0; column 1 takes all spare width through its stretch.
    head->addWidget(img_my_avatar, 0, 0, 2, 1);
    head->addWidget(lbl_my_player_name, 0, 1);
    head->addLayout(game, 1, 1);
    head->setColumnStretch(1, 1);

    ntbk_my_dashboard_info = new QStackedWidget(this);
    ntbk_my_dashboard_info->setObjectName(QStringLiteral("ntbk_my_dashboard_info"));
    auto *info = new QWidget(ntbk_my_dashboard_info);
    // Render selects pages by comparing this object name with the dashboard's info_page, so
    // renaming it leaves the page unselectable.
    info->setObjectName(QStringLiteral("Info"));
    auto *grid = new QGridLayout(info);
    // These starting texts are replaced by the render call at the end of the constructor.
    lbl_my_total_referrals = named_label(QStringLiteral("lbl_my_total_referrals"), QStringLiteral("Total Referrals: 0"), info);
    lbl_my_active_referrals = named_label(QStringLiteral("lbl_my_active_referrals"), QStringLiteral("Active Referrals: 0"), info);
    lbl_earnings_from_my_active_referrals =
        named_label(QStringLiteral("lbl_earnings_from_my_active_referrals"), QStringLiteral("Earnings: 0 tokens"), info);
    lbl_my_total_fans = named_label(QStringLiteral("lbl_my_total_fans"), QStringLiteral("Total Fans: 0"), info);
    lbl_my_active_fans = named_label(QStringLiteral("lbl_my_active_fans"), QStringLiteral("Active Fans: 0"), info);
    lbl_winnings_from_my_active_fans =
        named_label(QStringLiteral("lbl_winnings_from_my_active_fans"), QStringLiteral("Winnings: 0 tokens"), info);
    grid->addWidget(new QLabel(QStringLiteral("My Referrals"), info), 0, 0);
    grid->addWidget(lbl_my_total_referrals, 1, 0);
    grid->addWidget(lbl_my_active_referrals, 2, 0);
    grid->addWidget(lbl_earnings_from_my_active_referrals, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("My Fans"), info), 0, 1);
    grid->addWidget(lbl_my_total_fans, 1, 1);
    grid->addWidget(lbl_my_active_fans, 2, 1);
    grid->addWidget(lbl_winnings_from_my_active_fans, 3, 1);
    ntbk_my_dashboard_info->addWidget(info);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(ntbk_my_dashboard_info, 1);

    connect(&ctx.core.game, &GameState::dashboard_changed, this, &Tf_my_dashboard::render);
    connect(&ctx.core.session, &SessionState::login_completed, this, &Tf_my_dashboard::render);
    render();
}

void Tf_my_dashboard::render()
{
    const SessionState &s = ctx_.core.session;
    const DashboardCounters &d = ctx_.core.game.dashboard;
    // An empty name keeps the label as it was, initially "-", so a dashboard change before login
    // does not blank it.
    if (!s.my_player_name.isEmpty())
        lbl_my_player_name->setText(s.my_player_name);
    lbl_game_info->setText(d.game_info);
    lbl_round_info->setText(d.round_info);
    lbl_round_timer->setText(d.round_timer);
    // Only a page whose name equals info_page is selected; an unmatched or empty name leaves the
    // current page. With one page the loop runs once.
    for (int i = 0; i < ntbk_my_dashboard_info->count(); ++i) {
        if (ntbk_my_dashboard_info->widget(i)->objectName() == d.info_page)
            ntbk_my_dashboard_info->setCurrentIndex(i);
    }
    lbl_my_total_referrals->setText(QStringLiteral("Total Referrals: ") + QString::number(d.total_referrals));
    lbl_my_active_referrals->setText(QStringLiteral("Active Referrals: ") + QString::number(d.active_referrals));
    // Referral earnings always end in "tokens", while fan winnings use the dashboard's own money
    // word.
    lbl_earnings_from_my_active_referrals->setText(QStringLiteral("Earnings: ") + shortest_decimal(d.referral_earnings) +
                                                   QStringLiteral(" tokens"));
    lbl_my_total_fans->setText(QStringLiteral("Total Fans: ") + QString::number(d.total_fans));
    lbl_my_active_fans->setText(QStringLiteral("Active Fans: ") + QString::number(d.active_fans));
    lbl_winnings_from_my_active_fans->setText(QStringLiteral("Winnings: ") + shortest_decimal(d.winnings_from_fans) +
                                              u' ' + d.winnings_money_word);
}

} // namespace dk
