#pragma once

#include "core/table/bet_catalogue.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace dk {

// The 157 result labels of the statistics windows (numbers statistics and
// RNG tester), grouped as both windows show them.
struct StatLabelSpec {
    int code = 0;
    QString name;  // "re_" + stat key
    QString title; // the hint: "0-1-2:", "Red:"
};

struct StatGroup {
    QString heading; // "Street Bets:"
    QList<StatLabelSpec> labels;
};

const QList<StatGroup> &stat_groups();

// A label's caption: its title, a blank and its count ("Red: 486").
QString stat_caption(const QString &title, int count);

// How often the numbers counted so far would have won each bet.
class StatCounts {
public:
    void reset() { counts_.fill(0); }
    // Counts a landed number for every bet that covers it; a text that is
    // not a number from 0 to 36, written plainly, counts nothing.
    bool count(QStringView number);
    void count(int number);
    int at(int code) const { return counts_[std::size_t(code)]; }
    const std::array<int, kBetCount> &all() const { return counts_; }
    void assign(const std::array<int, kBetCount> &counts) { counts_ = counts; }

private:
    std::array<int, kBetCount> counts_{};
};

// A landed number as text to its value; nullopt unless it is "0" to "36".
std::optional<int> landed_number_value(QStringView text);

} // namespace dk
