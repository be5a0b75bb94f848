#include "ui/table/bets_panel.h"

#include <QHBoxLayout>

namespace dk {

BetsPanel::BetsPanel(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("game"));
    pnl_bets_commands = new QWidget(this);
    pnl_bets_commands->setObjectName(QStringLiteral("pnl_bets_commands"));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(pnl_bets_commands);
}

void BetsPanel::reset_round_bets_status()
{
}

} // namespace dk
