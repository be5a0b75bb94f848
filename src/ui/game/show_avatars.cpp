#include "ui/game/show_avatars.h"

namespace dk {

Tf_show_avatars::Tf_show_avatars(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_show_avatars"));
    setWindowTitle(QStringLiteral("Show Avatars"));
}

} // namespace dk
