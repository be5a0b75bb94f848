#include "ui/table/board_panel.h"

namespace dk {

BoardPanel::BoardPanel(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("pnl_roulette_table"));
    setMinimumSize(760, 260);
}

void BoardPanel::mark_landed_number(const QString &)
{
}

void BoardPanel::toggle_landed_frame()
{
}

bool BoardPanel::landed_frame_visible() const
{
    return false;
}

void BoardPanel::hide_unchecked_bets()
{
}

} // namespace dk
