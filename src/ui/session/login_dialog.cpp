/*
 * Holds a QLabel that emits clicked when released, plus the login dialog. Log In stores the
 * password in the session and asks the server for the login status. The session handlers answer in
 * one of three ways. login_wait starts a one-shot recheck and a countdown on the button.
 * login_refused re-enables the button and, for code "3", shows the forgot-password link.
 * login_completed accepts the dialog. Escape, Alt+F4, close requests and reject() are all
 * swallowed, so the dialog ends only through a confirmed Exit, which terminates the core, or
 * through accept while leaving_ is set.
 */
#include "ui/session/login_dialog.h"

#include "core/account/account_handlers.h"
#include "core/net/server_numbers.h"
#include "core/session/client_core.h"
#include "core/session/session_handlers.h"
#include "core/session/session_texts.h"
#include "ui/account/password_reset.h"
#include "ui/account/rule_edit.h"
#include "ui/widgets/desktop.h"
#include "ui/widgets/password_echo.h"
#include "ui/windows.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace dk {

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Emits only after QLabel's own handling and only while enabled. Disabling the label, as after
    // a successful reset, keeps it visible but turns the link off.
    if (isEnabled())
        Q_EMIT clicked();
}

Tf_login::Tf_login(UiContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_login"));
    setWindowTitle(QStringLiteral("Please Enter Your Password to Log In"));
    setStyleSheet(QStringLiteral("QDialog { background: black; } QLabel { color: white; }"));

    lbl_sn = new QLabel(QStringLiteral("SN:"), this);
    lbl_sn->setObjectName(QStringLiteral("lbl_sn"));
    lbl_SN_value = new QLabel(this);
    lbl_SN_value->setObjectName(QStringLiteral("lbl_SN_value"));
    lbl_password = new QLabel(QStringLiteral("Password:"), this);
    lbl_password->setObjectName(QStringLiteral("lbl_password"));
    e_password = new RuleLineEdit(FieldKind::LoginPassword, QStringLiteral("e_password"), this);
    echo_password_as_stars(e_password);
    btn_login = new QPushButton(QStringLiteral("Log In"), this);
    btn_login->setObjectName(QStringLiteral("btn_login"));
    // Enter logs in. Exit is kept from ever becoming the default, so Enter never asks to exit.
    btn_login->setDefault(true);
    btn_exit = new QPushButton(QStringLiteral("Exit"), this);
    btn_exit->setObjectName(QStringLiteral("btn_exit"));
    btn_exit->setAutoDefault(false);
    lbl_password_reset_info = new LinkLabel(session_text::forgot_password.toString(), this);
    lbl_password_reset_info->setObjectName(QStringLiteral("lbl_password_reset_info"));
    lbl_password_reset_info->setToolTip(session_text::forgot_password_hint.toString());
    lbl_password_reset_info->setCursor(Qt::PointingHandCursor);
    lbl_password_reset_info->setStyleSheet(QStringLiteral("QLabel { color: #6cf; text-decoration: underline; }"));
    // Stays hidden until a refusal with code "3" shows it.
    lbl_password_reset_info->setVisible(false);

    // Used as a one-shot: its handler stops it before asking again, so each login_wait leads to
    // exactly one new status request.
    user_login_checker = new QTimer(this);
    user_login_checker->setObjectName(QStringLiteral("user_login_checker"));
    user_login_timer = new QTimer(this);
    user_login_timer->setObjectName(QStringLiteral("user_login_timer"));
    user_login_timer->setInterval(ctx.core.settings.interval(1000));

    auto *grid = new QGridLayout(this);
    grid->addWidget(lbl_sn, 0, 0);
    grid->addWidget(lbl_SN_value, 0, 1, 1, 2);
    grid->addWidget(lbl_password, 1, 0);
    grid->addWidget(e_password, 1, 1, 1, 2);
    grid->addWidget(btn_exit, 2, 1);
    grid->addWidget(btn_login, 2, 2);
    grid->addWidget(lbl_password_reset_info, 3, 0, 1, 3, Qt::AlignCenter);
    setFixedSize(420, 160);

    SessionHandlers &session = *ctx.core.session_handlers;
    connect(btn_login, &QPushButton::clicked, this, &Tf_login::btn_loginClick);
    connect(btn_exit, &QPushButton::clicked, this, &Tf_login::btn_exitClick);
    connect(user_login_checker, &QTimer::timeout, this, [this, &session] {
        user_login_checker->stop();
        session.request_login_status();
    });
    connect(user_login_timer, &QTimer::timeout, this, &Tf_login::user_login_timerTimer);
    connect(&session, &SessionHandlers::login_wait, this, &Tf_login::start_wait);
    connect(&session, &SessionHandlers::login_refused, this, &Tf_login::on_refused);
    // leaving_ is true only while accept() runs. closeEvent therefore lets a close through during
    // a successful login and ignores every other close.
    connect(&ctx.core.session, &SessionState::login_completed, this, [this] {
        leaving_ = true;
        accept();
        leaving_ = false;
    });
    connect(lbl_password_reset_info, &LinkLabel::clicked, this, [this] {
        if (Tf_password_reset *w = ctx_.windows.password_reset)
            w->open_from_login();
    });
    // Only code "1" is acted on. The new password is filled in and selected, but no login is sent;
    // the player still presses Log In.
    connect(ctx.core.account_handlers.get(), &AccountHandlers::password_reset_answered, this,
            [this](const QString &code, const QString &password) {
                if (code != u"1")
                    return;
                e_password->setText(password);
                e_password->selectAll();
                lbl_password_reset_info->setText(QStringLiteral("Password reset successful. Click to Log In."));
                // Disabled, the label no longer emits clicked, so the success text cannot reopen
                // the reset window.
                lbl_password_reset_info->setEnabled(false);
            });
}

// The password goes into the session before the request is sent. The button stays disabled until a
// refusal re-enables it or the login completes and the dialog closes.
void Tf_login::btn_loginClick()
{
    ctx_.core.session.my_password = e_password->text();
    btn_login->setEnabled(false);
    ctx_.core.session_handlers->request_login_status();
}

void Tf_login::start_wait(int seconds)
{
    // The server may say to wait 0 seconds (or less): the client still waits
    // a second before it asks again, never once a millisecond.
    user_login_checker->setInterval(ctx_.core.settings.interval(timer_ms(std::max(seconds, 1))));
    user_login_checker->start();
    // The countdown gets the unclamped value. Trace with seconds = 3: the ticks show 3, 2 and 1.
    // The fourth tick sets "0", finds the tag at zero, stops the timer and at once puts the Log In
    // caption back. With 0 or fewer seconds, the first tick restores the caption straight away.
    user_login_timer_tag = seconds;
    user_login_timer->start();
}

void Tf_login::user_login_timerTimer()
{
    btn_login->setText(QString::number(user_login_timer_tag));
    if (user_login_timer_tag > 0)
        --user_login_timer_tag;
    else
        user_login_timer->stop();
    if (!user_login_timer->isActive())
        btn_login->setText(session_text::log_in.toString());
}

void Tf_login::on_refused(const QString &code)
{
    // Every refusal code re-enables the button. Only code "3" changes the link.
    btn_login->setEnabled(true);
    if (code != u"3")
        return;
    e_password->selectAll();
    // Puts back the forgot-password text, which a successful reset may have replaced, and
    // re-enables the link that the reset disabled.
    lbl_password_reset_info->setText(session_text::forgot_password.toString());
    lbl_password_reset_info->setEnabled(true);
    lbl_password_reset_info->setVisible(true);
}

void Tf_login::btn_exitClick()
{
    if (!ctx_.desktop.confirm(this, session_text::confirm_exit_login.toString()))
        return;
    // Set before terminate so that the exit is recorded as asked for.
    ctx_.core.session.quit_requested = true;
    ctx_.core.terminate();
}

void Tf_login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) // restored from the task bar: it stays where it was
        return;
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // Focus goes to the password only when the window is shown by the program, not when it is
    // restored from the task bar.
    e_password->setFocus();
}

void Tf_login::keyPressEvent(QKeyEvent *event)
{
    // Accepting the key stops QDialog from turning Escape into reject(). Alt+F4 is eaten here when
    // it reaches the widget, and closeEvent ignores it when the window system turns it into a
    // close.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tf_login::closeEvent(QCloseEvent *event)
{
    // Outside a successful login every close request is ignored, the title-bar close included.
    if (!leaving_)
        event->ignore();
}

// Left empty, so nothing that calls reject() can dismiss the dialog.
void Tf_login::reject()
{
}

} // namespace dk
