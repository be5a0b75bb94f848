#include "ui/table/enter_bet.h"

namespace dk {

Tf_enter_bet::Tf_enter_bet(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_enter_bet"));
    setWindowTitle(QStringLiteral("Enter Bet Value"));
}

void Tf_enter_bet::cancel_if_open()
{
    if (isVisible())
        done(QDialog::Rejected);
}

} // namespace dk
