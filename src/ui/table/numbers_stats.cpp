/*
 * A pop-up of how many landed numbers each bet would have won: counts_ holds the tallies and the
 * StatLabelGrid shows them. reset_statistics zeroes and redraws them, while count_landed_number
 * redraws only when counts_.count reports true for the number.
 */
#include "ui/table/numbers_stats.h"

#include "ui/table/stat_label_grid.h"

#include <QVBoxLayout>

namespace dk {

Tf_random_numbers_stats::Tf_random_numbers_stats(UiContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_random_numbers_stats"));
    setWindowTitle(QStringLiteral("Random Numbers Stats"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    labels = new StatLabelGrid(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(labels);
    reset_statistics();
}

void Tf_random_numbers_stats::reset_statistics()
{
    counts_.reset();
    labels->set_counts(counts_.all(), true);
}

void Tf_random_numbers_stats::count_landed_number(const QString &number)
{
    if (counts_.count(number))
        labels->set_counts(counts_.all(), true);
}

} // namespace dk
