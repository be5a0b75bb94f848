#include "ui/session/forced_logout.h"

namespace dk {

Tf_forced_logout::Tf_forced_logout(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_forced_logout"));
    setWindowTitle(QStringLiteral("Forced Logout"));
}

void Tf_forced_logout::start_countdown(int)
{
}

} // namespace dk
