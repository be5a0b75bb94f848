#pragma once

#include "core/net/code_page.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dk {

// The field splitter and the record lists on the raw Windows-1252 bytes of a
// line, before anything is decoded. Every separator, quote and blank is ASCII
// and no other byte of the page decodes to one, so splitting the bytes and
// decoding each field gives exactly what split_fields and read_records give
// for the decoded line. A reader decodes only the fields it uses.

inline constexpr std::string_view kLineSeparatorBytes = "&^";
inline constexpr std::string_view kRecordSeparatorBytes = "~";

// The bytes that stop a field for one separator set: the separators, CR, LF
// and the two quotes.
class StopBytes {
public:
    explicit constexpr StopBytes(std::string_view separators)
    {
        std::size_t n = 0;
        for (char c : separators) {
            if (n < kSeparatorSlots)
                bytes_[n++] = c;
        }
        // The vector scan compares a fixed number of bytes; repeating one of
        // them costs nothing and keeps it branch-free.
        const char fill = n > 0 ? bytes_[0] : '\r';
        while (n < kSeparatorSlots)
            bytes_[n++] = fill;
        bytes_[n++] = '\r';
        bytes_[n++] = '\n';
        bytes_[n++] = '\'';
        bytes_[n] = '"';
        // For the wide scan, a byte is a stop byte when the bits its low and
        // its high half pick from these tables meet: one bit per high half.
        int bits = 0;
        for (char c : bytes_) {
            const auto b = static_cast<unsigned char>(c);
            if (!high_[b >> 4])
                high_[b >> 4] = std::uint8_t(1U << bits++);
            low_[b & 15] |= high_[b >> 4];
        }
    }

    // The first position at or after from where a stop byte sits, or the end.
    qsizetype find(QByteArrayView text, qsizetype from) const;

    static constexpr std::size_t kSeparatorSlots = 3;
    static constexpr std::size_t kCount = kSeparatorSlots + 4;

private:
    std::array<char, kCount> bytes_{};
    std::array<std::uint8_t, 16> low_{};
    std::array<std::uint8_t, 16> high_{};
};

inline constexpr StopBytes kLineStops{kLineSeparatorBytes};
inline constexpr StopBytes kRecordStops{kRecordSeparatorBytes};

// The fields of one line (or record) as views into its bytes; the bytes must
// outlive the fields.
class RawFields {
public:
    RawFields() = default;
    explicit RawFields(QByteArrayView text, const StopBytes &stops = kLineStops) { split(text, stops); }

    void split(QByteArrayView text, const StopBytes &stops = kLineStops);

    qsizetype count() const { return fields_.size(); }
    bool has(qsizetype i) const { return i >= 0 && i < fields_.size(); }
    // The bytes of a field; empty past the end.
    QByteArrayView raw(qsizetype i) const { return has(i) ? fields_[i] : QByteArrayView(); }
    // The decoded text of a field; empty past the end.
    QString text(qsizetype i) const { return from_wire(raw(i)); }
    bool is(qsizetype i, QByteArrayView value) const { return has(i) && fields_[i] == value; }
    // A whole decimal number (optional sign), nullopt otherwise.
    std::optional<qint64> number(qsizetype i) const;

    const QByteArrayView *begin() const { return fields_.cbegin(); }
    const QByteArrayView *end() const { return fields_.cend(); }

private:
    QVarLengthArray<QByteArrayView, 24> fields_;
};

// Record k of a numbered record list, exactly as read_records reads it: the
// bytes between the first "{k}" and the first "{/k}"; empty when a mark is
// missing. A count of 0 or less gives no records.
QList<QByteArrayView> read_raw_records(int count, QByteArrayView payload);

// The command name of a raw line: the bytes before the first "&" (the whole
// line when it has none).
inline QByteArrayView command_of(QByteArrayView line)
{
    const qsizetype amp = line.indexOf('&');
    return amp < 0 ? line : line.first(amp);
}

} // namespace dk
