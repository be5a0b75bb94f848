#include "ui/admin/games.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace dk {

Tf_games::Tf_games(UiContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_games"));
    setWindowTitle(QStringLiteral("Games By Date"));
    btn_search_games = new QPushButton(QStringLiteral("Search"), this);
    btn_search_games->setObjectName(QStringLiteral("btn_search_games"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(btn_search_games);
    layout->addStretch(1);
}

void Tf_games::set_search_enabled(bool enabled)
{
    setWindowTitle(enabled ? QStringLiteral("Games By Date")
                           : QStringLiteral("Games By Date | Search functionality will become available once optimal "
                                            "server conditions are detected."));
    btn_search_games->setEnabled(enabled);
}

} // namespace dk
