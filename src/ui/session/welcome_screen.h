#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_welcome_screen : public QDialog {
    Q_OBJECT
public:
    explicit Tf_welcome_screen(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
