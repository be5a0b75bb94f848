#pragma once

#include "core/table/bet_catalogue.h"

#include <QWidget>

#include <array>

class QLabel;

namespace dk {

// The 157 result labels of a statistics window ("re_" + stat key, hint the
// bet's title, caption the title and the count), built from the shared
// group list; both the numbers statistics and the RNG tester show one.
class StatLabelGrid : public QWidget {
    Q_OBJECT
public:
    explicit StatLabelGrid(QWidget *parent = nullptr);

    // Shows the counts (each label's tag and caption); with highlight set, a
    // label whose count is above 0 is written in yellow, the others in white.
    void set_counts(const std::array<int, kBetCount> &counts, bool highlight);
    QLabel *label(int code) const { return labels_[std::size_t(code)]; }

private:
    std::array<QLabel *, kBetCount> labels_{};
};

} // namespace dk
