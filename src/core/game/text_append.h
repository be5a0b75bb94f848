#pragma once

#include <QString>
#include <QStringView>

namespace dk {

// Pieces of the event lines, appended in place: a full room's broadcast
// writes thousands of lines, and building each from temporary strings cost
// more than the rest of its handling.

// The name in single quotes, each inner single quote doubled.
inline void append_quoted(QString &out, QStringView name)
{
    out.append(u'\'');
    for (QChar c : name) {
        out.append(c);
        if (c == u'\'')
            out.append(c);
    }
    out.append(u'\'');
}

// A whole number in decimal, as QString::number writes it.
inline void append_number(QString &out, qint64 value)
{
    char16_t digits[24];
    qsizetype at = 24;
    // In unsigned arithmetic the most negative number has a magnitude too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        digits[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[--at] = u'-';
    out.append(QStringView(digits + at, 24 - at));
}

} // namespace dk
