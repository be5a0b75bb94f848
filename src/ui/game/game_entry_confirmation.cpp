#include "ui/game/game_entry_confirmation.h"

namespace dk {

Tf_game_entry_confirmation::Tf_game_entry_confirmation(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_game_entry_confirmation"));
    setWindowTitle(QStringLiteral("Game Entry Confirmation"));
}

} // namespace dk
