#include "ui/table/board_geometry.h"

#include <algorithm>

namespace dk {
namespace {

// Bottom-row order of the six even-money labels, left to right.
constexpr std::array<int, 6> kBottomRow = {148, 146, 144, 145, 147, 149}; // 1-18, Even, Black, Red, Odd, 19-36

} // namespace

BoardGeometry::BoardGeometry(QSizeF panel)
{
    // 14 columns: 0, twelve number columns, the column bets. Rows: dozens,
    // three number rows, the bottom outside row (each band 3/4 of a row).
    w_ = std::max(1.0, (panel.width() - 2 * kMargin) / 14.0);
    h_ = std::max(1.0, (panel.height() - 2 * kMargin) / 4.5);
    band_ = 0.75 * h_;

    const BetCatalogue &c = BetCatalogue::instance();
    for (const Bet &b : c.bets()) {
        const QList<int> &n = b.numbers;
        QPointF p;
        switch (b.kind) {
        case BetKind::StraightUp: p = number_cell(n[0]).center(); break;
        case BetKind::Split:
            if (n[0] == 0)
                p = {grid_left(), row_centre(n[1])};
            else if (n[1] == n[0] + 1) // one above the other
                p = {column_centre(n[0]), row_top(n[0])};
            else // side by side
                p = {column_right(n[0]), row_centre(n[0])};
            break;
        case BetKind::Corner: p = {column_right(n[0]), row_top(n[0])}; break;
        case BetKind::Street:
            if (n[0] == 0) // 0-1-2 between 1 and 2, 0-2-3 between 2 and 3
                p = {grid_left(), row_top(n[1])};
            else
                p = {column_centre(n[0]), grid_top() + 3 * h_};
            break;
        case BetKind::Line: p = {column_right(n[0]), grid_top() + 3 * h_}; break;
        case BetKind::Four: p = {grid_left(), grid_top() + 3 * h_}; break;
        default: {
            // Outside bets sit towards the right of their label, so its
            // caption stays readable under a chip.
            const QRectF r = outside_label(b.code);
            p = {r.left() + r.width() * 0.78, r.center().y()};
        }
        }
        chips_[std::size_t(b.code)] = p;
    }
}

QRectF BoardGeometry::number_cell(int n) const
{
    if (n == 0)
        return {kMargin, grid_top(), w_, 3 * h_};
    return {grid_left() + column_of(n) * w_, row_top(n), w_, h_};
}

QRectF BoardGeometry::outside_label(int code) const
{
    if (code >= 150 && code <= 152) // K1 bottom, K2 middle, K3 top
        return {grid_left() + 12 * w_, grid_top() + (152 - code) * h_, w_, h_};
    if (code >= 153 && code <= 155)
        return {grid_left() + (code - 153) * 4 * w_, kMargin, 4 * w_, band_};
    for (int i = 0; i < int(kBottomRow.size()); ++i) {
        if (kBottomRow[std::size_t(i)] == code)
            return {grid_left() + i * 2 * w_, grid_top() + 3 * h_, 2 * w_, band_};
    }
    return {};
}

QPointF BoardGeometry::chip_centre(int code) const
{
    return chips_[std::size_t(code)];
}

double BoardGeometry::chip_size() const
{
    return std::clamp(std::min(w_, h_) * 0.48, 12.0, 40.0);
}

QRectF BoardGeometry::board() const
{
    return {kMargin, kMargin, 14 * w_, 2 * band_ + 3 * h_};
}

QRectF BoardGeometry::top_left_corner() const
{
    return {kMargin, kMargin, w_, band_};
}

QRectF BoardGeometry::bottom_left_corner() const
{
    return {kMargin, grid_top() + 3 * h_, w_, band_};
}

} // namespace dk
