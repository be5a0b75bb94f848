#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_password_reset : public QDialog {
    Q_OBJECT
public:
    explicit Tf_password_reset(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
