#include "ui/cashier/cashier.h"

namespace dk {

Tf_cashier::Tf_cashier(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_cashier"));
    setWindowTitle(QStringLiteral("Cashier"));
}

void Tf_cashier::set_searches_enabled(bool)
{
}

} // namespace dk
