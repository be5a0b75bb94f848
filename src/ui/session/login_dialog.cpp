#include "ui/session/login_dialog.h"

namespace dk {

Tf_login::Tf_login(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_login"));
    setWindowTitle(QStringLiteral("Please Enter Your Password to Log In"));
}

} // namespace dk
