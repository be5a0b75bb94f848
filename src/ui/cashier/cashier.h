#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

class Tf_cashier : public QWidget {
    Q_OBJECT
public:
    explicit Tf_cashier(UiContext &ctx, QWidget *parent = nullptr);

    // History searches are unavailable while a round is played.
    void set_searches_enabled(bool enabled);

private:
    UiContext &ctx_;
};

} // namespace dk
