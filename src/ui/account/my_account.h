#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_my_account : public QDialog {
    Q_OBJECT
public:
    explicit Tf_my_account(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
