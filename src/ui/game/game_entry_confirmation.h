#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_game_entry_confirmation : public QDialog {
    Q_OBJECT
public:
    explicit Tf_game_entry_confirmation(UiContext &ctx, QWidget *parent = nullptr);

private:
    UiContext &ctx_;
};

} // namespace dk
