#include "ui/account/my_account.h"

namespace dk {

Tf_my_account::Tf_my_account(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_my_account"));
    setWindowTitle(QStringLiteral("My Account"));
}

} // namespace dk
