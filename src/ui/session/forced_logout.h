#pragma once

#include "ui/ui_context.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace dk {

// The server's maintenance notice: counts down the seconds it gave and then
// logs the player out and ends the program. The player may go on playing
// meanwhile.
class Tf_forced_logout : public QDialog {
    Q_OBJECT
public:
    explicit Tf_forced_logout(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the window and counts down; at zero the player is logged out.
    // A new order starts the count again.
    void start_countdown(int seconds);

    QPlainTextEdit *game_log_r0 = nullptr;
    QProgressBar *forced_logout_gauge = nullptr;
    QLabel *lbl_forced_logout_info = nullptr;
    QPushButton *btn_exit_now = nullptr;
    QPushButton *btn_exit_on_auto_close = nullptr;
    QPushButton *btn_check_server_staus = nullptr;
    QTimer *app_auto_close_timer = nullptr;
    int app_auto_close_timer_tag = 0;

private:
    void app_auto_close_timerTimer();

    UiContext &ctx_;
    int seconds_ = 0;
};

} // namespace dk
