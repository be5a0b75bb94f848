#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

class Tf_set_my_avatar : public QWidget {
    Q_OBJECT
public:
    explicit Tf_set_my_avatar(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
