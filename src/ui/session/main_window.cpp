/*
 * Builds the lobby window. A tool bar is made from a table, with a separator before every button
 * but the first; the admin and roulette buttons start hidden. Below it sit the rooms view and a
 * centred, read-only system log capped at kSystemLogLines lines, with status panels at the bottom.
 * The window starts disabled. When the login completes, show_logged_in reveals the player tools,
 * shows admin according to is_admin, and enables the window. A close needs confirmation, is
 * refused while a game is joined, sends a logout if logged in and then terminates the core. A
 * close is accepted only once the core reports terminated. Tool visibility always goes through
 * each button's QAction, found by widgetForAction.
 */
#include "ui/session/main_window.h"

#include "core/session/client_core.h"
#include "core/session/session_handlers.h"
#include "core/session/session_texts.h"
#include "ui/account/my_account.h"
#include "ui/admin/admin_module.h"
#include "ui/admin/games.h"
#include "ui/cashier/cashier.h"
#include "ui/game/my_dashboard.h"
#include "ui/rng/rng_tester.h"
#include "ui/session/options_window.h"
#include "ui/table/roulette_window.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/screen_fit.h"
#include "ui/windows.h"
#include "ui/game/rooms_view.h"
#include "ui/widgets/status_panels.h"

#include <QAction>
#include <QCloseEvent>
#include <QTextOption>
#include <QScrollBar>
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
    setWindowTitle(session_text::main_caption.toString());

    tb_menu = addToolBar(QStringLiteral("Menu"));
    tb_menu->setObjectName(QStringLiteral("tb_menu"));
    tb_menu->setMovable(false);
    tb_menu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The tool bar, in order; separator_n stands before the (n+1)-th button.
    const struct {
        QToolButton **button;
        const char *name;
        const char *caption;
    } tools[] = {
        {&tbtn_rng_tester, "tbtn_rng_tester", "RNG Tester"},
        {&tbtn_games, "tbtn_games", "Games"},
        {&tbtn_cashier, "tbtn_cashier", "Cashier"},
        {&tbtn_my_account, "tbtn_my_account", "My Account"},
        {&tbtn_my_dashboard, "tbtn_my_dashboard", "My Dashboard"},
        {&tbtn_options, "tbtn_options", "Options"},
        {&tbtn_help, "tbtn_help", "Help"},
        {&tbtn_exit, "tbtn_exit", "Exit"},
        {&tbtn_admin, "tbtn_admin", "Admin"},
        {&tbtn_activate_roulette_table, "tbtn_activate_roulette_table", "Activate Roulette Table"},
    };
    // The ten tools get separators separator_1 to separator_9, created before tools 2 to 10 and
    // stored at indexes 0 to 8. That matches the nine-slot separators array.
    for (std::size_t i = 0; i < std::size(tools); ++i) {
        if (i > 0) {
            QAction *separator = tb_menu->addSeparator();
            separator->setObjectName(QStringLiteral("separator_%1").arg(i));
            separators[i - 1] = separator;
        }
        *tools[i].button = add_tool(QString::fromLatin1(tools[i].name), QString::fromLatin1(tools[i].caption));
    }
    // Hiding through set_tool_visible also hides the separator in front: separator_8 for Admin and
    // separator_9 for the roulette button.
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
    // Once the log holds more than 200 blocks, the oldest are dropped from the top.
    system_log->setMaximumBlockCount(kSystemLogLines);
    system_log->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    // The alignment is set as the document's default so that every appended line is centred, not
    // only the first.
    QTextOption centred = system_log->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    system_log->document()->setDefaultTextOption(centred);
    lbl_system_log->setAlignment(Qt::AlignHCenter);
    // The stretch of 1 gives the rooms view all spare height; the log never grows past 140 pixels.
    layout->addWidget(rooms, 1);
    layout->addWidget(lbl_system_log);
    layout->addWidget(system_log);
    setCentralWidget(central);

    // The panel order fixes the indexes: Users is panel 2, which users_online_changed updates.
    sb_main = new StatusPanels(QStringLiteral("sb_main"),
                               {QStringLiteral("Real Players: -"), QStringLiteral("Fun Players: -"),
                                QStringLiteral("Users: -"), QStringLiteral("Last Game: 00:00:00"),
                                QStringLiteral("Current Game: 00:00:00"), QStringLiteral("Play: 00:00:00"),
                                QStringLiteral("Server: 00:00:00")},
                               this);
    setStatusBar(sb_main);

    download_my_avatar_timer = new QTimer(this);
    download_my_avatar_timer->setObjectName(QStringLiteral("download_my_avatar_timer"));
    // Single-shot, and start() on a running timer restarts it. Several download starts in a row
    // therefore give one own_avatar_changed, one interval after the last start.
    download_my_avatar_timer->setSingleShot(true);

    ClientCore &core = ctx_.core;
    connect(download_my_avatar_timer, &QTimer::timeout, this, [&core] {
        // Whatever arrived meanwhile, or the default picture.
        Q_EMIT core.session.own_avatar_changed();
    });
    connect(core.session_handlers.get(), &SessionHandlers::own_avatar_download_started, this, [this, &core] {
        download_my_avatar_timer->start(core.settings.interval(1000));
    });
    connect(&core.session, &SessionState::system_log_requested, this, &Tf_main::append_system_log);
    connect(&core.session, &SessionState::users_online_changed, this,
            [this](const QString &users) { sb_main->set_panel(2, QStringLiteral("Users: ") + users); });
    connect(&core.session, &SessionState::login_completed, this, &Tf_main::show_logged_in);
    connect_tools();

    // No input before the login succeeds.
    setEnabled(false);
}

void Tf_main::connect_tools()
{
    // A window pointer may be null, and then nothing happens. A minimized window is restored
    // rather than just shown, then raised and activated.
    auto show_window = [](QWidget *w) {
        if (!w)
            return;
        if (w->isMinimized())
            w->showNormal();
        else
            w->show();
        w->raise();
        w->activateWindow();
    };
    auto show_modal = [](QDialog *w) {
        if (!w)
            return;
        // Application-modal as the tool bar promises (QDialog::open() would
        // make it window-modal, which blocks nothing for a window without a
        // parent); the click handler does not wait for it.
        w->setResult(0);
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    };
    Windows &w = ctx_.windows;
    // The lambdas hold a reference to ctx_.windows and read the pointer at click time. A window
    // created after this connect is therefore still found.
    connect(tbtn_rng_tester, &QToolButton::clicked, this, [&w, show_window] { show_window(w.rng_tester); });
    connect(tbtn_games, &QToolButton::clicked, this, [&w, show_window] { show_window(w.games); });
    connect(tbtn_cashier, &QToolButton::clicked, this, [&w, show_window] { show_window(w.cashier); });
    connect(tbtn_my_account, &QToolButton::clicked, this, [&w, show_modal] { show_modal(w.my_account); });
    connect(tbtn_my_dashboard, &QToolButton::clicked, this, [&w, show_window] { show_window(w.my_dashboard); });
    connect(tbtn_options, &QToolButton::clicked, this, [&w, show_modal] { show_modal(w.options); });
    connect(tbtn_admin, &QToolButton::clicked, this, [&w, show_window] { show_window(w.admin); });
    // Help opens nothing when the game's URL is empty or is_empty_marker says it stands for none.
    connect(tbtn_help, &QToolButton::clicked, this, [this] {
        const QString &url = ctx_.core.game.help_url;
        if (!url.isEmpty() && !is_empty_marker(url))
            ctx_.desktop.open_url(url);
    });
    // Goes through close(), so closeEvent's confirmation and checks apply to the Exit button too.
    connect(tbtn_exit, &QToolButton::clicked, this, &QWidget::close);
}

void Tf_main::append_system_log(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // One insertion per broadcast: the box repaints once and the block
    // limit trims the top to the last 200 lines. Of a longer batch only its
    // last 200 can stay, and laying out the others only to trim them costs
    // more than the whole rest of a full house logging in.
    const QStringList kept = lines.size() > kSystemLogLines ? lines.mid(lines.size() - kSystemLogLines) : lines;
    system_log->appendPlainText(kept.join(u'\n'));
    // Scrolls to the newest line after each batch.
    QScrollBar *bar = system_log->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Tf_main::show_logged_in()
{
    for (QToolButton *b : {tbtn_rng_tester, tbtn_games, tbtn_cashier, tbtn_my_account, tbtn_my_dashboard})
        set_tool_visible(b, true);
    set_tool_visible(tbtn_admin, ctx_.core.session.is_admin);
    // Lets the tool bar take the size of the buttons that were just shown.
    tb_menu->adjustSize();
    tb_menu->updateGeometry();
    setEnabled(true);
}

void Tf_main::closeEvent(QCloseEvent *event)
{
    ClientCore &core = ctx_.core;
    // Once the core is terminated, any close goes through. Before that, the event is ignored, and
    // the program ends through core.terminate() rather than through this close.
    if (core.terminated()) {
        event->accept();
        return;
    }
    event->ignore();
    if (!ctx_.desktop.confirm(this, session_text::confirm_exit_app.toString()))
        return;
    // A joined game blocks the exit: the player is told why and the window stays.
    if (core.game.has_joined()) {
        ctx_.desktop.inform(this, session_text::active_game.toString());
        return;
    }
    // Before a login there is nobody to log out.
    if (core.session.logged_in)
        core.session_handlers->send_logout();
    core.terminate();
}

void Tf_main::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Only a visible window in normal state is kept on the screen; maximized and full-screen
    // windows are left to the window system.
    if (isVisible() && !isMaximized() && !isFullScreen())
        keep_on_screen(this);
}

// The button is parented to the tool bar and wrapped in the action that addWidget returns. Qt
// requires the visibility of such a widget to be set through that action, not the widget. The
// action is named after the button with "_action" added.
QToolButton *Tf_main::add_tool(const QString &name, const QString &caption)
{
    auto *button = new QToolButton(tb_menu);
    button->setObjectName(name);
    button->setText(caption);
    QAction *action = tb_menu->addWidget(button);
    action->setObjectName(name + QStringLiteral("_action"));
    return button;
}

// Searches the action list linearly for the button's action. Trace for tbtn_admin: the action just
// before it is separator_8, so both change together. The first button has no separator in front. A
// button not on the bar changes nothing.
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

// Reports the action's visibility, not the widget's. A button not on the tool bar counts as
// hidden.
bool Tf_main::tool_visible(QToolButton *button) const
{
    for (QAction *a : tb_menu->actions()) {
        if (tb_menu->widgetForAction(a) == button)
            return a->isVisible();
    }
    return false;
}

} // namespace dk
