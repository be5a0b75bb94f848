#pragma once

#include "ui/ui_context.h"

#include <QDialog>

class QProgressBar;
class QTimer;

namespace dk {

// The borderless black screen shown while the connection is made; it closes
// itself on the seventh tick of its one-second timer.
class Tf_welcome_screen : public QDialog {
    Q_OBJECT
public:
    explicit Tf_welcome_screen(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the screen application-modal and starts counting from 0.
    void start();

    QProgressBar *connecting_bar = nullptr;
    QTimer *timer_welcome_screen = nullptr;
    int timer_welcome_screen_tag = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void timer_welcome_screenTimer();

    UiContext &ctx_;
};

} // namespace dk
