#pragma once

#include "ui/ui_context.h"

#include <QWidget>

class QPushButton;

namespace dk {

class Tf_games : public QWidget {
    Q_OBJECT
public:
    explicit Tf_games(UiContext &ctx, QWidget *parent = nullptr);

    // The search is unavailable while a round is played.
    void set_search_enabled(bool enabled);

    QPushButton *btn_search_games = nullptr;

private:
    UiContext &ctx_;
};

} // namespace dk
