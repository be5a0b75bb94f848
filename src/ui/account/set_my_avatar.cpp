#include "ui/account/set_my_avatar.h"

namespace dk {

Tf_set_my_avatar::Tf_set_my_avatar(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_set_my_avatar"));
    setWindowTitle(QStringLiteral("Set My Avatar"));
}

} // namespace dk
