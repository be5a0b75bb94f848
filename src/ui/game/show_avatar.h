#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

class Tf_show_avatar : public QWidget {
    Q_OBJECT
public:
    explicit Tf_show_avatar(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
