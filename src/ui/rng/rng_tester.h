#pragma once

#include "ui/ui_context.h"

#include <QWidget>

namespace dk {

class Tf_rng_tester : public QWidget {
    Q_OBJECT
public:
    explicit Tf_rng_tester(UiContext &ctx, QWidget *parent = nullptr);

    // Fills in a finished game's generator parameters and generates its numbers.
    void load_and_run(const QString &k1, const QString &k2, const QString &seed, const QString &game_id);

private:
    UiContext &ctx_;
};

} // namespace dk
