#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_forced_logout : public QDialog {
    Q_OBJECT
public:
    explicit Tf_forced_logout(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the window and counts down; at zero the player is logged out.
    void start_countdown(int seconds);

private:
    UiContext &ctx_;
};

} // namespace dk
