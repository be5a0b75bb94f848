#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

class Tf_my_dashboard : public QWidget {
    Q_OBJECT
public:
    explicit Tf_my_dashboard(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
