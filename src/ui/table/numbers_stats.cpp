#include "ui/table/numbers_stats.h"

namespace dk {

Tf_random_numbers_stats::Tf_random_numbers_stats(UiContext &ctx, QWidget *parent)
    : QDialog(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_random_numbers_stats"));
    setWindowTitle(QStringLiteral("Random Numbers Stats"));
}

void Tf_random_numbers_stats::reset_statistics()
{
}

void Tf_random_numbers_stats::count_landed_number(const QString &)
{
}

} // namespace dk
