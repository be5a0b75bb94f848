#pragma once

#include "core/game/game_state.h"
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

#include <QStringList>

#include <optional>

namespace dk {

// The fields of one incoming line (or record), read by position. A field
// that is missing or does not convert reads as nullopt, so a handler stops
// there and never reads past the end.
class LineFields {
public:
    explicit LineFields(QStringView text, QStringView separators = kLineSeparators)
        : fields_(split_fields(text, separators))
    {
    }

    qsizetype count() const { return fields_.size(); }
    bool has(qsizetype i) const { return i >= 0 && i < fields_.size(); }

    std::optional<QString> text(qsizetype i) const
    {
        if (!has(i))
            return std::nullopt;
        return fields_[i];
    }
    std::optional<int> int32(qsizetype i) const { return has(i) ? to_int32(fields_[i]) : std::nullopt; }
    std::optional<qint64> int64(qsizetype i) const { return has(i) ? to_int64(fields_[i]) : std::nullopt; }
    std::optional<double> decimal(qsizetype i) const { return has(i) ? to_decimal(fields_[i]) : std::nullopt; }
    std::optional<bool> flag(qsizetype i) const { return has(i) ? to_flag(fields_[i]) : std::nullopt; }
    std::optional<int> time_of_day(qsizetype i) const { return has(i) ? to_time_of_day(fields_[i]) : std::nullopt; }

    // Reads a field into a target; false (and nothing written) when the field
    // is missing or does not convert, so a handler can stop right there.
    bool take(qsizetype i, int &target) const { return assign(int32(i), target); }
    bool take(qsizetype i, QString &target) const { return assign(text(i), target); }
    // The 28 table limits, from field first on.
    bool take_limits(qsizetype first, BetLimits &limits) const
    {
        for (std::size_t k = 0; k < limits.values.size(); ++k) {
            if (!take(first + qsizetype(k), limits.values[k]))
                return false;
        }
        return true;
    }

    // A numbered record list: its count in field 1, its payload in field 2.
    // nullopt when the count is not a number.
    std::optional<QStringList> records() const
    {
        const auto count = int32(1);
        if (!count)
            return std::nullopt;
        return read_records(*count, has(2) ? QStringView(fields_[2]) : QStringView());
    }

    // The text of a field, "" when the line is shorter.
    const QString &operator[](qsizetype i) const
    {
        static const QString missing;
        return has(i) ? fields_[i] : missing;
    }

private:
    template <typename T>
    static bool assign(const std::optional<T> &value, T &target)
    {
        if (!value)
            return false;
        target = *value;
        return true;
    }

    QStringList fields_;
};

// The five logs and players lists of one broadcast change as one batch: the
// views repaint once, when the batch ends (also when a handler stops early).
class RoomsBatch {
public:
    explicit RoomsBatch(GameState &g)
        : g_(g)
    {
        g_.logs.begin_batch();
        for (RoomRecord &r : g_.rooms)
            r.players->begin_batch();
    }
    ~RoomsBatch()
    {
        for (RoomRecord &r : g_.rooms)
            r.players->end_batch();
        g_.logs.end_batch();
    }
    RoomsBatch(const RoomsBatch &) = delete;
    RoomsBatch &operator=(const RoomsBatch &) = delete;

private:
    GameState &g_;
};

} // namespace dk
