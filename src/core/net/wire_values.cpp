/*
 * Parses and formats the values the wire carries: integers, decimals, flags and times of day. Each
 * parser returns nullopt for any text it does not take whole, and the narrower ones build on the
 * wider: to_int32 on to_int64, to_flag on to_decimal, and to_time_of_day on to_int32.
 */
#include "core/net/wire_values.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace dk {

std::optional<qint64> to_int64(QStringView text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    // A blank at either end is refused here, whatever the Qt parser itself would let through.
    if (!ok || text.isEmpty() || text.back().isSpace() || text.front().isSpace())
        return std::nullopt;
    return v;
}

std::optional<int> to_int32(QStringView text)
{
    const auto v = to_int64(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

std::optional<double> to_decimal(QStringView text)
{
    if (text.isEmpty() || text.back().isSpace() || text.front().isSpace())
        return std::nullopt;
    bool ok = false;
    // The C locale keeps "." as the separator on every machine, so "1,5" fails instead of giving
    // 1.5.
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<bool> to_flag(QStringView text)
{
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    // "2" gives true and "0.0" gives false; text that is no number gives nullopt.
    if (const auto v = to_decimal(text))
        return *v != 0.0;
    return std::nullopt;
}

QString shortest_decimal(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // also for -0
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints "0.3".
    return QString::number(value, 'g', 15);
}

std::optional<int> to_time_of_day(QStringView text)
{
    const auto parts = text.split(u':');
    // "7:05" is taken with seconds 0 and gives 7*3600 + 5*60 = 25500.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto v = to_int32(parts[i]);
        if (!v || *v < 0)
            return std::nullopt;
        values[i] = *v;
    }
    if (values[0] > 23 || values[1] > 59 || values[2] > 59)
        return std::nullopt;
    return values[0] * 3600 + values[1] * 60 + values[2];
}

QString format_time_of_day(qint64 seconds)
{
    // The C++ remainder keeps the sign, so -1 becomes 86399 only after this step, then prints
    // "23:59:59".
    qint64 s = seconds % 86400;
    if (s < 0)
        s += 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace dk
