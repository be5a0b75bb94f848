#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_login : public QDialog {
    Q_OBJECT
public:
    explicit Tf_login(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
