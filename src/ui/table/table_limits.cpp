#include "ui/table/table_limits.h"

namespace dk {

Tf_roulette_table_limits::Tf_roulette_table_limits(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_roulette_table_limits"));
    setWindowTitle(QStringLiteral("Roulette Table Limits"));
}

void Tf_roulette_table_limits::refresh_limits()
{
}

QString Tf_roulette_table_limits::max_caption(BetKind kind) const
{
    return QString::number(BetLimits::defaults().max(kind));
}

} // namespace dk
