#include "ui/session/options_window.h"

namespace dk {

Tf_options::Tf_options(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_options"));
    setWindowTitle(QStringLiteral("Options"));
}

} // namespace dk
