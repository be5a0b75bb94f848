#include "ui/game/rooms_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dk {

RoomsView::RoomsView(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("rooms_view"));
    pnl_game_info = new QLabel(this);
    pnl_game_info->setObjectName(QStringLiteral("pnl_game_info"));
    pgc_rooms = new QTabWidget(this);
    pgc_rooms->setObjectName(QStringLiteral("pgc_rooms"));
    pnl_left = new QWidget(this);
    pnl_left->setObjectName(QStringLiteral("pnl_left"));
    auto *row = new QHBoxLayout;
    row->addWidget(pnl_left);
    row->addWidget(pgc_rooms, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnl_game_info);
    layout->addLayout(row, 1);
}

} // namespace dk
