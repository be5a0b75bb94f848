#include "ui/table/roulette_window.h"

#include "ui/table/bets_panel.h"
#include "ui/table/board_panel.h"
#include "ui/widgets/avatar_image.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>

namespace dk {

Tf_roulette::Tf_roulette(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_roulette"));
    setWindowTitle(QStringLiteral("Dasher-Keepers Roulette"));

    pnl_roulette_table = new BoardPanel(ctx, this);
    ntbk_roulette = new QStackedWidget(this);
    ntbk_roulette->setObjectName(QStringLiteral("ntbk_roulette"));
    page_before_game = new QWidget(ntbk_roulette);
    page_before_game->setObjectName(QStringLiteral("before_game"));
    page_game = new BetsPanel(ctx, ntbk_roulette);
    page_auto_close = new QWidget(ntbk_roulette);
    page_auto_close->setObjectName(QStringLiteral("auto_close"));
    ntbk_roulette->addWidget(page_before_game);
    ntbk_roulette->addWidget(page_game);
    ntbk_roulette->addWidget(page_auto_close);

    lbl_balance = new QLabel(QStringLiteral("2000"), this);
    lbl_balance->setObjectName(QStringLiteral("lbl_balance"));
    lbl_my_balance_r = new QLabel(this);
    lbl_my_balance_r->setObjectName(QStringLiteral("lbl_my_balance_r"));
    lbl_my_lover_r = new QLabel(QStringLiteral("-"), this);
    lbl_my_lover_r->setObjectName(QStringLiteral("lbl_my_lover_r"));
    img_my_avatar_r = new AvatarImage(QStringLiteral("img_my_avatar_r"), this);
    img_my_lover_avatar_r = new AvatarImage(QStringLiteral("img_my_lover_avatar_r"), this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(pnl_roulette_table, 0, 0, 1, 3);
    layout->addWidget(ntbk_roulette, 1, 0, 1, 3);
    layout->addWidget(lbl_balance, 2, 0);
    layout->addWidget(lbl_my_balance_r, 2, 1);
    layout->addWidget(lbl_my_lover_r, 2, 2);
    layout->addWidget(img_my_avatar_r, 3, 0);
    layout->addWidget(img_my_lover_avatar_r, 3, 1);
}

} // namespace dk
