/*
 * Paints the per-module loads as a bar chart, each bar scaled to the highest load, and names the
 * busiest module in a tooltip. set_loads stores a copy of the figures, finds the busiest module
 * and schedules a repaint; paintEvent draws from that copy only.
 */
#include "ui/admin/srs_load_chart.h"

#include <QPainter>

#include <algorithm>

namespace dk {

SrsLoadChart::SrsLoadChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("srs_chart"));
    setAccessibleName(QStringLiteral("Load per module (%)"));
    setMinimumHeight(90);
}

void SrsLoadChart::set_loads(const std::array<double, kSrsModules> &loads)
{
    loads_ = loads;
    // Only a strictly larger load replaces the busiest, so ties go to the lowest module; when no
    // load is above 0 the tooltip is cleared.
    int busiest = 0;
    for (int i = 1; i < kSrsModules; ++i) {
        if (loads_[std::size_t(i)] > loads_[std::size_t(busiest)])
            busiest = i;
    }
    setToolTip(loads_[std::size_t(busiest)] > 0
                   ? QStringLiteral("Busiest: %1 %2 (%3 %)")
                         .arg(busiest + 1)
                         .arg(srs_module_name(busiest + 1).toString(),
                              percent_text(loads_[std::size_t(busiest)]))
                   : QString());
    update();
}

void SrsLoadChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    // The scale is the highest load, floored at 0.01 so an all-zero set never divides by zero;
    // with a peak of 0.4, a module at 0.2 fills half the plot height.
    const double top = std::max(*std::max_element(loads_.begin(), loads_.end()), 0.01);
    const int label_height = fontMetrics().height();
    const QRectF plot = QRectF(rect()).adjusted(4, label_height + 4, -4, -label_height - 2);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRectF(4, 2, width() - 8, label_height), Qt::AlignLeft,
               QStringLiteral("Load per module (%), highest ") + percent_text(top));
    const double slot = plot.width() / kSrsModules;
    for (int i = 0; i < kSrsModules; ++i) {
        const double h = plot.height() * std::clamp(loads_[std::size_t(i)] / top, 0.0, 1.0);
        const QRectF bar(plot.left() + i * slot + 1, plot.bottom() - h, std::max(slot - 2, 1.0), h);
        // Modules below kSrsFirstGridModules are blue, the rest orange.
        p.fillRect(bar, i < kSrsFirstGridModules ? QColor(0x2f, 0x6f, 0xb0) : QColor(0xc0, 0x7a, 0x20));
        // Module 1 and every tenth module (10, 20, ...) get a number, centred in a box 20 pixels
        // wider than the slot.
        if ((i + 1) % 10 == 0 || i == 0)
            p.drawText(QRectF(plot.left() + i * slot - 10, plot.bottom() + 1, slot + 20, label_height),
                       Qt::AlignHCenter, QString::number(i + 1));
    }
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
}

} // namespace dk
