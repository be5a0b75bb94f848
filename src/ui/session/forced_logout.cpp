/*
 * Shows the server's forced-logout notice, a red gauge and a countdown, then sends a logout and
 * terminates the core when the count runs out. The constructor builds the widgets and connects the
 * tick timer to app_auto_close_timerTimer. It also makes each forced_logout_ordered from the
 * session handlers call start_countdown with the game's forced_logout_seconds. start_countdown
 * resets the gauge, the tick count and the timer, then shows the window. Each tick advances
 * app_auto_close_timer_tag, the gauge and the label until the tag reaches seconds_. Meanwhile the
 * player may exit at once, hide the window and let the count finish, or open a server status page.
 */
#include "ui/session/forced_logout.h"

#include "core/session/client_core.h"
#include "core/session/session_handlers.h"
#include "core/session/session_texts.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/modal_windows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace dk {

Tf_forced_logout::Tf_forced_logout(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_forced_logout"));
    setWindowTitle(QStringLiteral("Forced Logout"));
    setStyleSheet(QStringLiteral(
        "QDialog { background: black; } QLabel { color: white; }"
        "QPlainTextEdit { background: black; color: white; border: 1px solid #444; }"
        "QProgressBar { background: black; border: 1px solid #600; }"
        "QProgressBar::chunk { background: #d01010; }"));

    game_log_r0 = new QPlainTextEdit(this);
    game_log_r0->setObjectName(QStringLiteral("game_log_r0"));
    game_log_r0->setReadOnly(true);
    game_log_r0->setPlainText(forced_logout_notice().join(u'\n'));
    forced_logout_gauge = new QProgressBar(this);
    forced_logout_gauge->setObjectName(QStringLiteral("forced_logout_gauge"));
    forced_logout_gauge->setTextVisible(false);
    // With a range of 0..1 and a value of 0 the bar draws empty until start_countdown sets the
    // real range; a 0..0 range would make Qt draw a busy indicator instead.
    forced_logout_gauge->setRange(0, 1);
    forced_logout_gauge->setValue(0);
    lbl_forced_logout_info = new QLabel(forced_logout_info_initial.toString(), this);
    lbl_forced_logout_info->setObjectName(QStringLiteral("lbl_forced_logout_info"));
    lbl_forced_logout_info->setAlignment(Qt::AlignCenter);
    btn_exit_now = new QPushButton(QStringLiteral("Exit Now"), this);
    btn_exit_now->setObjectName(QStringLiteral("btn_exit_now"));
    btn_exit_on_auto_close = new QPushButton(QStringLiteral("Exit on Auto Close"), this);
    btn_exit_on_auto_close->setObjectName(QStringLiteral("btn_exit_on_auto_close"));
    btn_check_server_staus = new QPushButton(QStringLiteral("Check Server Status"), this);
    btn_check_server_staus->setObjectName(QStringLiteral("btn_check_server_staus"));
    // Without this, Enter in the dialog could press a focused button, Exit Now among them.
    for (QPushButton *b : {btn_exit_now, btn_exit_on_auto_close, btn_check_server_staus})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(game_log_r0, 0, 0, 1, 3);
    grid->addWidget(forced_logout_gauge, 1, 0, 1, 3);
    grid->addWidget(lbl_forced_logout_info, 2, 0, 1, 3);
    grid->addWidget(btn_exit_now, 3, 0);
    grid->addWidget(btn_exit_on_auto_close, 3, 1);
    grid->addWidget(btn_check_server_staus, 3, 2);
    resize(560, 520);

    app_auto_close_timer = new QTimer(this);
    app_auto_close_timer->setObjectName(QStringLiteral("app_auto_close_timer"));
    // The countdown counts ticks of this timer, so seconds_ ticks end it, whatever length
    // settings.interval gives.
    app_auto_close_timer->setInterval(ctx.core.settings.interval(1000));
    connect(app_auto_close_timer, &QTimer::timeout, this, &Tf_forced_logout::app_auto_close_timerTimer);

    // The timer stops first so that no later tick can send a logout or call terminate again.
    // Unlike the end of the count, this path sends no logout.
    connect(btn_exit_now, &QPushButton::clicked, this, [this] {
        app_auto_close_timer->stop();
        ctx_.core.terminate();
    });
    // Only hides the window: the timer keeps running, so the logout still comes when the count
    // reaches zero.
    connect(btn_exit_on_auto_close, &QPushButton::clicked, this, &QDialog::hide);
    connect(btn_check_server_staus, &QPushButton::clicked, this, [this] {
        const QString &url = ctx_.core.game.server_status_url;
        // An empty game URL, or one that is a lone backtick, falls back to the URL from the
        // settings.
        ctx_.desktop.open_url(url.isEmpty() || url == u"`" ? ctx_.core.settings.server_status_url : url);
    });
    connect(ctx.core.session_handlers.get(), &SessionHandlers::forced_logout_ordered, this,
            [this] { start_countdown(ctx_.core.game.forced_logout_seconds); });
}

// Calling this again while a count runs restarts it from zero with the new length. For example, 30
// seconds gives a gauge range of 0..30.
void Tf_forced_logout::start_countdown(int seconds)
{
    // A count below one second would never run out and never log out.
    seconds_ = qMax(1, seconds);
    forced_logout_gauge->setRange(0, seconds_);
    forced_logout_gauge->setValue(0);
    app_auto_close_timer_tag = 0;
    // QTimer::start on a running timer restarts it, so the first tick of a new count comes one
    // full interval later.
    app_auto_close_timer->start();
    // Answerable even over Options or My Account, which are modal.
    show_answerable(this);
    // Centres the window on the screen it is on; the check skips the move when the widget has no
    // screen.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    raise();
}

// Trace with seconds_ = 3. The first tick sets the tag to 1, and the label gets 2 seconds left.
// The second tick sets 2 and the label gets 1. The third tick sets 3 and the label gets 0; 3 >= 3
// then stops the timer, sends the logout and terminates. The test uses >= so the count still ends
// if the tag ever runs past seconds_.
void Tf_forced_logout::app_auto_close_timerTimer()
{
    ++app_auto_close_timer_tag;
    forced_logout_gauge->setValue(app_auto_close_timer_tag);
    lbl_forced_logout_info->setText(forced_logout_info(seconds_ - app_auto_close_timer_tag));
    if (app_auto_close_timer_tag >= seconds_) {
        // The timer stops before the logout so that no further tick repeats the logout or the
        // terminate call.
        app_auto_close_timer->stop();
        ctx_.core.session_handlers->send_logout();
        ctx_.core.terminate();
    }
}

} // namespace dk
