#include "ui/session/welcome_screen.h"

namespace dk {

Tf_welcome_screen::Tf_welcome_screen(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_welcome_screen"));
    setWindowTitle(QStringLiteral("Welcome"));
}

} // namespace dk
