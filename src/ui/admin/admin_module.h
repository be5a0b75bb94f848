#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

class Tf_admin_module : public QWidget {
    Q_OBJECT
public:
    explicit Tf_admin_module(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
