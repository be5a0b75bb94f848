#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_enter_bet : public QDialog {
    Q_OBJECT
public:
    explicit Tf_enter_bet(UiContext &ctx, QWidget *parent = nullptr);

    // Ends an open dialog with Cancel (the game is over).
    void cancel_if_open();

private:
    UiContext &ctx_;
};

} // namespace dk
