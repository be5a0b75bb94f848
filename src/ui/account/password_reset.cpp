#include "ui/account/password_reset.h"

namespace dk {

Tf_password_reset::Tf_password_reset(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_password_reset"));
    setWindowTitle(QStringLiteral("Password Reset"));
}

} // namespace dk
