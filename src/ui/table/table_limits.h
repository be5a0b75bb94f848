#pragma once

#include "core/table/bet_catalogue.h"
#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_roulette_table_limits : public QDialog {
    Q_OBJECT
public:
    explicit Tf_roulette_table_limits(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the limits the game data last sent.
    void refresh_limits();
    // The caption of a kind's maximum label: the limit message quotes it.
    QString max_caption(BetKind kind) const;

private:
    UiContext &ctx_;
};

} // namespace dk
