#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_options : public QDialog {
    Q_OBJECT
public:
    explicit Tf_options(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
