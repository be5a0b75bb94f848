#include "ui/rng/rng_tester.h"

namespace dk {

Tf_rng_tester::Tf_rng_tester(UiContext &ctx, QWidget *parent)
    : QWidget(parent)
    , ctx_(ctx)
{
    setObjectName(QStringLiteral("Tf_rng_tester"));
    setWindowTitle(QStringLiteral("RNG Tester"));
}

void Tf_rng_tester::load_and_run(const QString &, const QString &, const QString &, const QString &)
{
}

} // namespace dk
