#pragma once

#include "core/table/bet_catalogue.h"
#include "ui/ui_context.h"

#include <QDialog>

#include <array>

class QLabel;

namespace dk {

// The table limits: per bet kind the payout and the smallest and largest
// single bet. Pops up beside the table while the pointer rests on "Limits".
class Tf_roulette_table_limits : public QDialog {
    Q_OBJECT
public:
    explicit Tf_roulette_table_limits(UiContext &ctx, QWidget *parent = nullptr);

    // Shows the limits the game data last sent.
    void refresh_limits();
    // The caption of a kind's maximum label: the limit message quotes it.
    QString max_caption(BetKind kind) const;

    QLabel *min_label(BetKind kind) const { return min_[std::size_t(kind)]; }
    QLabel *max_label(BetKind kind) const { return max_[std::size_t(kind)]; }

private:
    UiContext &ctx_;
    std::array<QLabel *, kBetKindCount> min_{};
    std::array<QLabel *, kBetKindCount> max_{};
};

} // namespace dk
