#pragma once

#include "ui/ui_context.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace dk {

class AvatarImage;

// The player's dashboard: who is playing, the game and round at a glance,
// and the referral and fan counters.
class Tf_my_dashboard : public QWidget {
    Q_OBJECT
public:
    explicit Tf_my_dashboard(UiContext &ctx, QWidget *parent = nullptr);

    AvatarImage *img_my_avatar = nullptr;
    QLabel *lbl_my_player_name = nullptr;
    QLabel *lbl_game_info = nullptr;
    QLabel *lbl_round_info = nullptr;
    QLabel *lbl_round_timer = nullptr;
    QStackedWidget *ntbk_my_dashboard_info = nullptr;
    QLabel *lbl_my_total_referrals = nullptr;
    QLabel *lbl_my_active_referrals = nullptr;
    QLabel *lbl_earnings_from_my_active_referrals = nullptr;
    QLabel *lbl_my_total_fans = nullptr;
    QLabel *lbl_my_active_fans = nullptr;
    QLabel *lbl_winnings_from_my_active_fans = nullptr;

    void render();

private:
    UiContext &ctx_;
};

} // namespace dk
