#pragma once

#include "core/table/bet_catalogue.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace dk {

// Where everything of the board lies for a given panel size: the 37 number
// cells (0 is the tall cell on the left), the 12 outside labels, and the
// point of each of the 157 bets where its chip sits (on the number, on the
// line between two numbers, on a corner, on the edge of a street or line).
class BoardGeometry {
public:
    explicit BoardGeometry(QSizeF panel);

    QRectF number_cell(int number) const;
    // The label of an outside bet (codes 144 to 155).
    QRectF outside_label(int code) const;
    QPointF chip_centre(int code) const;
    double chip_size() const;
    // The whole board (cells and labels) and its number grid.
    QRectF board() const;
    QRectF grid() const { return {grid_left(), grid_top(), 12 * w_, 3 * h_}; }
    // The two empty corners left of the dozens and below 0.
    QRectF top_left_corner() const;
    QRectF bottom_left_corner() const;

    static constexpr double kMargin = 6;

private:
    double grid_left() const { return kMargin + w_; }
    double grid_top() const { return kMargin + band_; }
    // Column 0..11 and row 0 (top: 3, 6, ...) .. 2 (bottom: 1, 4, ...) of a number above 0.
    static int column_of(int n) { return (n - 1) / 3; }
    static int row_of(int n) { return 2 - (n - 1) % 3; }
    double column_centre(int n) const { return grid_left() + (column_of(n) + 0.5) * w_; }
    double row_centre(int n) const { return grid_top() + (row_of(n) + 0.5) * h_; }
    double column_right(int n) const { return grid_left() + (column_of(n) + 1) * w_; }
    double row_top(int n) const { return grid_top() + row_of(n) * h_; }

    double w_ = 0;    // cell width
    double h_ = 0;    // cell height
    double band_ = 0; // height of the dozens and of the bottom outside row
    std::array<QPointF, kBetCount> chips_{};
};

} // namespace dk
