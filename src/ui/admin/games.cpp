#include "ui/admin/games.h"

namespace dk {

Tf_games::Tf_games(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_games"));
    setWindowTitle(QStringLiteral("Games By Date"));
}

void Tf_games::set_search_enabled(bool)
{
}

} // namespace dk
