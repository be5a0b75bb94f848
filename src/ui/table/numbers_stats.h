#pragma once

#include "core/table/stat_labels.h"
#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class StatLabelGrid;

// How often the numbers landed so far in this game would have won each bet.
// Pops up beside the table while the pointer rests on "Stats".
class Tf_random_numbers_stats : public QDialog {
    Q_OBJECT
public:
    explicit Tf_random_numbers_stats(UiContext &ctx, QWidget *parent = nullptr);

    void reset_statistics();
    // Counts a landed number for every bet that covers it.
    void count_landed_number(const QString &number);

    const StatCounts &counts() const { return counts_; }
    StatLabelGrid *labels = nullptr;

private:
    UiContext &ctx_;
    StatCounts counts_;
};

} // namespace dk
