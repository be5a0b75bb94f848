#pragma once

#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

#include <QList>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

namespace dk {

// to_decimal's value of a text. Plain decimals (digits, an optional sign and
// fraction: every bets stamp) are read directly, correctly rounded as
// to_decimal rounds them; anything else goes through to_decimal itself.
std::optional<double> decimal_value(QStringView text);
// to_int64's value of a text, plain whole numbers read directly.
std::optional<qint64> whole_value(QStringView text);

// The fields of a line (or of one record) as views into its text, split by
// exactly the rules of split_fields: leading blanks, CR and LF skipped, empty
// fields dropped, a quote swallowing separators up to the same quote. The
// big broadcasts (players, joins, exits, winners, bets) carry thousands of
// records: copying each record and each field into strings of their own cost
// more than everything else the handlers do with them. The text must outlive
// the views.
class FieldViews {
public:
    FieldViews() = default;
    explicit FieldViews(QStringView text, QStringView separators = kLineSeparators) { split(text, separators); }

    void split(QStringView text, QStringView separators = kLineSeparators);

    qsizetype count() const { return fields_.size(); }
    bool has(qsizetype i) const { return i >= 0 && i < fields_.size(); }
    // The field's text; empty past the end.
    QStringView operator[](qsizetype i) const { return has(i) ? fields_[i] : QStringView(); }

    std::optional<int> int32(qsizetype i) const;
    std::optional<qint64> int64(qsizetype i) const { return has(i) ? whole_value(fields_[i]) : std::nullopt; }
    std::optional<double> decimal(qsizetype i) const { return has(i) ? decimal_value(fields_[i]) : std::nullopt; }

    // A numbered record list of a line: its count in field 1, its payload in
    // field 2, read as read_records reads it. nullopt when the count is not a
    // number.
    std::optional<QList<QStringView>> records() const;

private:
    QVarLengthArray<QStringView, 16> fields_;
};

} // namespace dk
