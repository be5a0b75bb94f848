#pragma once

#include "ui/ui_context.h"

#include <QDialog>

namespace dk {

class Tf_random_numbers_stats : public QDialog {
    Q_OBJECT
public:
    explicit Tf_random_numbers_stats(UiContext &ctx, QWidget *parent = nullptr);

    void reset_statistics();
    // Counts a landed number for every bet that covers it.
    void count_landed_number(const QString &number);

private:
    UiContext &ctx_;
};

} // namespace dk
