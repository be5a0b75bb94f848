#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace dk {

// Values as the wire writes them: decimal text with "." and times "hh:nn:ss".
// A conversion that fails returns nullopt; handlers stop where that happens.

// A signed 32-bit decimal integer, optional sign, no blanks after it.
std::optional<int> to_int32(QStringView text);
std::optional<qint64> to_int64(QStringView text);

// A decimal number with "." as separator.
std::optional<double> to_decimal(QStringView text);

// "True"/"False" in any letter case, or a number where non-zero is true.
std::optional<bool> to_flag(QStringView text);

// The shortest decimal text of a double: no trailing zeros, no point for
// whole numbers, up to 15 significant digits.
QString shortest_decimal(double value);

// A time of day "h:m[:s]" as seconds since midnight.
std::optional<int> to_time_of_day(QStringView text);

// Seconds (wrapped into one day) as "hh:nn:ss".
QString format_time_of_day(qint64 seconds);

} // namespace dk
