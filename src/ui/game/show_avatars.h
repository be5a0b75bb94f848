#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

class Tf_show_avatars : public QWidget {
    Q_OBJECT
public:
    explicit Tf_show_avatars(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
