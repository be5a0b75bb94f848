#include "core/game/field_views.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace dk {

namespace {

// The characters that end a field unquoted (the separators, CR and LF) and
// the quotes: one look-up per character tells whether it is any of them. The
// protocol's separators are ASCII; any other is looked up the slow way.
class Stops {
public:
    explicit Stops(QStringView separators)
        : separators_(separators)
    {
        mark(u'\r');
        mark(u'\n');
        mark(u'\'');
        mark(u'"');
        for (QChar c : separators) {
            if (c.unicode() < 128)
                mark(c.unicode());
            else
                wide_ = true;
        }
    }

    // A separator, CR, LF or a quote.
    bool marks(QChar c) const
    {
        const char16_t u = c.unicode();
        if (u < 128)
            return (ascii_[u >> 6] >> (u & 63)) & 1U;
        return wide_ && separators_.contains(c);
    }

private:
    void mark(char16_t u) { ascii_[u >> 6] |= quint64(1) << (u & 63); }

    std::array<quint64, 2> ascii_{};
    QStringView separators_;
    bool wide_ = false;
};

} // namespace

// The next character of a few that matter, in a long text: each is looked
// for with indexOf, which Qt vectorises, and looked for again only once the
// scan has passed where it was found.
class NextOf {
public:
    NextOf(QStringView text, QStringView separators)
        : text_(text)
    {
        add(u'\r');
        add(u'\n');
        add(u'\'');
        add(u'"');
        for (QChar c : separators)
            add(c.unicode());
    }

    // The first of them at or after from; the text's size when none is.
    qsizetype from(qsizetype from)
    {
        qsizetype first = text_.size();
        for (Char &c : chars_) {
            if (c.at < from) {
                c.at = text_.indexOf(QChar(c.c), from);
                if (c.at < 0)
                    c.at = text_.size();
            }
            first = std::min(first, c.at);
        }
        return first;
    }

private:
    struct Char {
        char16_t c;
        qsizetype at;
    };
    void add(char16_t c)
    {
        if (std::none_of(chars_.begin(), chars_.end(), [c](const Char &k) { return k.c == c; }))
            chars_.append(Char{c, -1});
    }

    QStringView text_;
    QVarLengthArray<Char, 8> chars_;
};

// Below this size a character at a time costs less than the searches.
constexpr qsizetype kLongText = 512;

void FieldViews::split(QStringView text, QStringView separators)
{
    fields_.clear();
    const Stops stops(separators);
    std::optional<NextOf> next;
    if (text.size() >= kLongText)
        next.emplace(text, separators);
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (text[i] == u' ' || text[i] == u'\r' || text[i] == u'\n'))
            ++i;
        const qsizetype start = i;
        while (i < n) {
            if (next)
                i = next->from(i);
            if (i >= n)
                break;
            const QChar c = text[i];
            if (!stops.marks(c)) {
                ++i;
                continue;
            }
            if (c == u'\'' || c == u'"') {
                // A quoted stretch runs to the same quote (or the end).
                const qsizetype close = text.indexOf(c, i + 1);
                i = close < 0 ? n : close + 1;
                continue;
            }
            break;
        }
        if (i > start)
            fields_.append(text.mid(start, i - start));
        if (i >= n)
            break;
        ++i; // the stop character
    }
}

std::optional<QList<QStringView>> FieldViews::records() const
{
    const auto count = int32(1);
    if (!count)
        return std::nullopt;
    return read_record_views(*count, (*this)[2]);
}

std::optional<qint64> whole_value(QStringView text)
{
    // [-]digits, up to 18 digits, which always fit.
    const qsizetype n = text.size();
    const qsizetype first = n > 0 && text[0] == u'-' ? 1 : 0;
    if (n == first || n - first > 18)
        return to_int64(text);
    qint64 value = 0;
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return to_int64(text);
        value = value * 10 + (c - u'0');
    }
    return first ? -value : value;
}

std::optional<int> FieldViews::int32(qsizetype i) const
{
    const auto v = int64(i);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

std::optional<double> decimal_value(QStringView text)
{
    // [-]digits[.digits], short enough for the stack.
    constexpr qsizetype kLongest = 40;
    const qsizetype n = text.size();
    if (n == 0 || n > kLongest)
        return to_decimal(text);
    char bytes[kLongest];
    qsizetype i = 0;
    if (text[0] == u'-')
        bytes[i++] = '-';
    const qsizetype first_digit = i;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            bytes[i] = char(c);
        } else if (c == u'.' && !point && i > first_digit && i + 1 < n) {
            point = true;
            bytes[i] = '.';
        } else {
            return to_decimal(text);
        }
    }
    if (n == first_digit)
        return to_decimal(text);
    double value = 0;
    const auto [end, error] = std::from_chars(bytes, bytes + n, value);
    if (error != std::errc() || end != bytes + n || !std::isfinite(value))
        return to_decimal(text);
    return value;
}

} // namespace dk
