#include "ui/admin/admin_module.h"

namespace dk {

Tf_admin_module::Tf_admin_module(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_admin_module"));
    setWindowTitle(QStringLiteral("Admin"));
}

} // namespace dk
