#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

// The betting area under the board (the table's "game" page): the round's
// bet list and total, the status label and the bet commands.
class BetsPanel : public QWidget {
    Q_OBJECT
public:
    explicit BetsPanel(UiContext &ctx, QWidget *parent = nullptr);

    // Empties and hides "Bets Unconfirmed"/"Bets Confirmed" and stops its flash.
    void reset_round_bets_status();

    QWidget *pnl_bets_commands = nullptr;

private:
    UiContext &ctx_;
};

} // namespace dk
