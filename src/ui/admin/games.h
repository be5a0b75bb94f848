#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

class Tf_games : public QWidget {
    Q_OBJECT
public:
    explicit Tf_games(UiContext &ctx, QWidget *parent = nullptr);

    // The search is unavailable while a round is played.
    void set_search_enabled(bool enabled);

private:
    UiContext &ctx_;
};

} // namespace dk
