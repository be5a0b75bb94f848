#include "ui/game/show_avatar.h"

namespace dk {

Tf_show_avatar::Tf_show_avatar(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_show_avatar"));
    setWindowTitle(QStringLiteral("Show Avatar"));
}

} // namespace dk
