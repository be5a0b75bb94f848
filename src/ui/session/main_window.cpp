#include "ui/session/main_window.h"

#include "core/session/client_core.h"
#include "ui/game/rooms_view.h"
#include "ui/widgets/status_panels.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace dk {

Tf_main::Tf_main(UiContext &ctx, QWidget *parent)
    : QMainWindow(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_main"));
    setWindowTitle(QStringLiteral("Dasher-Keepers Roulette | Multiplayer Performance Game"));

    tb_menu = addToolBar(QStringLiteral("Menu"));
    tb_menu->setObjectName(QStringLiteral("tb_menu"));
    tb_menu->setMovable(false);
    tb_menu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto separator = [this](int n) {
        QAction *s = tb_menu->addSeparator();
        s->setObjectName(QStringLiteral("separator_%1").arg(n));
        separators[std::size_t(n - 1)] = s;
    };
    tbtn_rng_tester = add_tool(QStringLiteral("tbtn_rng_tester"), QStringLiteral("RNG Tester"));
    separator(1);
    tbtn_games = add_tool(QStringLiteral("tbtn_games"), QStringLiteral("Games"));
    separator(2);
    tbtn_cashier = add_tool(QStringLiteral("tbtn_cashier"), QStringLiteral("Cashier"));
    separator(3);
    tbtn_my_account = add_tool(QStringLiteral("tbtn_my_account"), QStringLiteral("My Account"));
    separator(4);
    tbtn_my_dashboard = add_tool(QStringLiteral("tbtn_my_dashboard"), QStringLiteral("My Dashboard"));
    separator(5);
    tbtn_options = add_tool(QStringLiteral("tbtn_options"), QStringLiteral("Options"));
    separator(6);
    tbtn_help = add_tool(QStringLiteral("tbtn_help"), QStringLiteral("Help"));
    separator(7);
    tbtn_exit = add_tool(QStringLiteral("tbtn_exit"), QStringLiteral("Exit"));
    separator(8);
    tbtn_admin = add_tool(QStringLiteral("tbtn_admin"), QStringLiteral("Admin"));
    separator(9);
    tbtn_activate_roulette_table =
        add_tool(QStringLiteral("tbtn_activate_roulette_table"), QStringLiteral("Activate Roulette Table"));
    set_tool_visible(tbtn_admin, false);
    set_tool_visible(tbtn_activate_roulette_table, false);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    rooms = new RoomsView(ctx, central);
    lbl_system_log = new QLabel(QStringLiteral("System Log"), central);
    lbl_system_log->setObjectName(QStringLiteral("lbl_system_log"));
    system_log = new QPlainTextEdit(central);
    system_log->setObjectName(QStringLiteral("system_log"));
    system_log->setReadOnly(true);
    system_log->setMaximumHeight(140);
    layout->addWidget(rooms, 1);
    layout->addWidget(lbl_system_log);
    layout->addWidget(system_log);
    setCentralWidget(central);

    sb_main = new StatusPanels(QStringLiteral("sb_main"),
                               {QStringLiteral("Real Players: -"), QStringLiteral("Fun Players: -"),
                                QStringLiteral("Users: -"), QStringLiteral("Last Game: 00:00:00"),
                                QStringLiteral("Current Game: 00:00:00"), QStringLiteral("Play: 00:00:00"),
                                QStringLiteral("Server: 00:00:00")},
                               this);
    setStatusBar(sb_main);

    download_my_avatar_timer = new QTimer(this);
    download_my_avatar_timer->setObjectName(QStringLiteral("download_my_avatar_timer"));
    download_my_avatar_timer->setSingleShot(true);

    // No input before the login succeeds.
    setEnabled(false);
}

QToolButton *Tf_main::add_tool(const QString &name, const QString &caption)
{
    auto *button = new QToolButton(tb_menu);
    button->setObjectName(name);
    button->setText(caption);
    QAction *action = tb_menu->addWidget(button);
    action->setObjectName(name + QStringLiteral("_action"));
    return button;
}

void Tf_main::set_tool_visible(QToolButton *button, bool visible)
{
    const QList<QAction *> actions = tb_menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (tb_menu->widgetForAction(actions[i]) != button)
            continue;
        actions[i]->setVisible(visible);
        if (i > 0 && actions[i - 1]->isSeparator())
            actions[i - 1]->setVisible(visible);
        return;
    }
}

bool Tf_main::tool_visible(QToolButton *button) const
{
    for (QAction *a : tb_menu->actions()) {
        if (tb_menu->widgetForAction(a) == button)
            return a->isVisible();
    }
    return false;
}

} // namespace dk
