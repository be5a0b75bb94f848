#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

namespace dk {

// Pieces of the event lines, appended in place: a full room's broadcast
// writes thousands of lines, and building each from temporary strings cost
// more than the rest of its handling.

// The name in single quotes, each inner single quote doubled.
inline void append_quoted(QString &out, QStringView name)
{
    out.append(u'\'');
    // Names seldom hold a quote: the runs between quotes go in whole.
    qsizetype from = 0;
    for (qsizetype quote; (quote = name.indexOf(u'\'', from)) >= 0; from = quote + 1) {
        out.append(name.sliced(from, quote + 1 - from));
        out.append(u'\'');
    }
    out.append(name.sliced(from));
    out.append(u'\'');
}

// A whole number's decimal digits, as QString::number writes them, held in
// place for whoever appends or counts them.
class Decimal {
public:
    explicit Decimal(qint64 value)
    {
        // In unsigned arithmetic the most negative number has a magnitude too.
        quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
        do {
            digits_[--at_] = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            digits_[--at_] = u'-';
    }
    QStringView view() const { return QStringView(digits_ + at_, kSize - at_); }

private:
    static constexpr qsizetype kSize = 24;
    char16_t digits_[kSize];
    qsizetype at_ = kSize;
};

// A whole number in decimal, as QString::number writes it.
inline void append_number(QString &out, qint64 value)
{
    out.append(Decimal(value).view());
}

// A text composed twice: once to count its characters, once to write them
// into a string allocated at exactly that size. Both passes run the same
// compose function, so the count cannot disagree with what is written. For
// the lines a full house writes by the thousand, where growing a string
// piece by piece cost more than the rest of their handling.
//
//   QString line = exact_text([&](auto &t) { t.quoted(name); t << u" joined"; });
class TextCount {
public:
    TextCount &operator<<(QStringView s) { size += s.size(); return *this; }
    TextCount &operator<<(QLatin1StringView s) { size += s.size(); return *this; }
    TextCount &operator<<(char16_t) { ++size; return *this; }
    void quoted(QStringView name) { size += name.size() + name.count(u'\'') + 2; }
    void number(qint64 value) { size += Decimal(value).view().size(); }
    qsizetype size = 0;
};

class TextFill {
public:
    explicit TextFill(char16_t *at)
        : at_(at)
    {
    }
    TextFill &operator<<(QStringView s)
    {
        at_ = std::copy_n(s.utf16(), s.size(), at_);
        return *this;
    }
    TextFill &operator<<(QLatin1StringView s)
    {
        for (char c : s)
            *at_++ = char16_t(uchar(c));
        return *this;
    }
    TextFill &operator<<(char16_t c)
    {
        *at_++ = c;
        return *this;
    }
    void quoted(QStringView name)
    {
        *at_++ = u'\'';
        for (QChar c : name) {
            *at_++ = c.unicode();
            if (c == u'\'')
                *at_++ = u'\'';
        }
        *at_++ = u'\'';
    }
    void number(qint64 value) { *this << Decimal(value).view(); }
    char16_t *end() const { return at_; }

private:
    char16_t *at_;
};

template <typename Compose>
QString exact_text(Compose &&compose)
{
    TextCount count;
    compose(count);
    QString text(count.size, Qt::Uninitialized);
    TextFill fill(reinterpret_cast<char16_t *>(text.data()));
    compose(fill);
    Q_ASSERT(fill.end() == reinterpret_cast<const char16_t *>(text.constData()) + text.size());
    return text;
}

} // namespace dk
