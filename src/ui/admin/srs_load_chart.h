#pragma once

#include "core/admin/server_statistics.h"

#include <QWidget>

#include <array>

namespace dk {

// A bar per module: its share of the measured period, scaled to the busiest
// module. Painted from the figures of the last answer; nothing is kept but
// the sixty numbers.
class SrsLoadChart : public QWidget {
    Q_OBJECT
public:
    explicit SrsLoadChart(QWidget *parent = nullptr);

    void set_loads(const std::array<double, kSrsModules> &loads);
    QSize sizeHint() const override { return {720, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<double, kSrsModules> loads_{};
};

} // namespace dk
