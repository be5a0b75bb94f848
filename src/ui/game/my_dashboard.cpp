#include "ui/game/my_dashboard.h"

namespace dk {

Tf_my_dashboard::Tf_my_dashboard(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_my_dashboard"));
    setWindowTitle(QStringLiteral("My Dashboard"));
}

} // namespace dk
