#include "ui/account/referral.h"

namespace dk {

Tf_referral::Tf_referral(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_referral"));
    setWindowTitle(QStringLiteral("Registration in the application is only possible through a Referral Code"));
}

} // namespace dk
