/*
 * Converts between Unicode text and the server's single-byte code page. Characters and bytes below
 * 0x80, and from 0xA0 to 0xFF, pass through unchanged. Only the 32 values from 0x80 to 0x9F go
 * through kHighControls: by index when decoding, and by a linear search when encoding.
 */
#include "core/net/code_page.h"

#include <array>

namespace dk {
namespace {

// 0x80..0x9F of Windows-1252; the rest of the page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encode_char(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The table position i of a matching character gives the byte 0x80 + i; a character found
    // nowhere becomes "?".
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

qsizetype to_wire(QStringView text, char *out)
{
    const QChar *in = text.data();
    const qsizetype n = text.size();
    qsizetype m = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        if (c < 0x80) {
            out[m++] = char(c);
            continue;
        }
        // A surrogate pair is one character the page lacks: one "?", not two.
        if (QChar::isHighSurrogate(c) && i + 1 < n && in[i + 1].isLowSurrogate())
            ++i;
        out[m++] = encode_char(c);
    }
    return m;
}

QByteArray to_wire(QStringView text)
{
    // Each character or surrogate pair yields one byte, so text.size() bytes is the most to_wire
    // can write; truncate drops the bytes a pair left unused.
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(to_wire(text, out.data()));
    return out;
}

QString from_wire(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
    return out;
}

} // namespace dk
