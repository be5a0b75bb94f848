#include "core/net/wire_text.h"

#include <algorithm>

namespace dk {

QString strip_line_end(const QString &text)
{
    if (text.size() >= 2 && text.endsWith(QLatin1StringView("\r\n")))
        return text.left(text.size() - 2);
    return text;
}

QStringList split_fields(QStringView text, QStringView separators)
{
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (text[i] == u' ' || text[i] == u'\r' || text[i] == u'\n'))
            ++i;
        const qsizetype start = i;
        QChar quote;
        while (i < n) {
            const QChar c = text[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                ++i;
                continue;
            }
            if (c == u'\'' || c == u'"') {
                quote = c;
                ++i;
                continue;
            }
            if (c == u'\r' || c == u'\n' || separators.contains(c))
                break;
            ++i;
        }
        if (i > start)
            fields.append(text.mid(start, i - start).toString());
        if (i >= n)
            break;
        ++i; // the stop character
    }
    return fields;
}

QList<QStringView> read_record_views(int count, QStringView payload)
{
    QList<QStringView> records;
    if (count <= 0)
        return records;
    // No payload of n characters holds more than n / 7 whole records ("{k}"
    // plus "{/k}"), so a hostile count is cut there: the list still ends in an
    // empty record, which every handler treats as a short record.
    const qsizetype n = payload.size();
    count = int(std::min<qint64>(count, n / 7 + 1));
    struct Marks {
        qsizetype open_end = -1;
        qsizetype close_start = -1;
    };
    // One pass notes the first occurrence of every "{k}" and "{/k}" with k in
    // range, so a large broadcast costs one scan instead of one per record.
    // Only canonical decimals count ("{01}" is not the mark of record 1).
    QList<Marks> marks(count + 1);
    const char16_t *p = payload.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != u'{')
            continue;
        qsizetype j = i + 1;
        const bool closing = j < n && p[j] == u'/';
        if (closing)
            ++j;
        if (j >= n || p[j] < u'1' || p[j] > u'9')
            continue;
        qint64 k = 0;
        while (j < n && p[j] >= u'0' && p[j] <= u'9' && k <= count) {
            k = k * 10 + (p[j] - u'0');
            ++j;
        }
        if (j >= n || p[j] != u'}' || k > count)
            continue;
        Marks &m = marks[qsizetype(k)];
        if (closing) {
            if (m.close_start < 0)
                m.close_start = i;
        } else if (m.open_end < 0) {
            m.open_end = j + 1;
        }
    }
    records.reserve(count);
    for (int k = 1; k <= count; ++k) {
        const Marks &m = marks[k];
        if (m.open_end < 0 || m.close_start < m.open_end)
            records.append(QStringView());
        else
            records.append(payload.mid(m.open_end, m.close_start - m.open_end));
    }
    return records;
}

QStringList read_records(int count, QStringView payload)
{
    QStringList records;
    const QList<QStringView> views = read_record_views(count, payload);
    records.reserve(views.size());
    for (QStringView v : views)
        records.append(v.toString());
    return records;
}

QString tagged_value(QStringView text, QStringView tag)
{
    const QString open = QLatin1Char('<') + tag.toString() + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag.toString() + QLatin1Char('>');
    const qsizetype o = text.indexOf(open);
    if (o < 0)
        return {};
    const qsizetype from = o + open.size();
    const qsizetype c = text.indexOf(close);
    if (c < from)
        return {};
    return text.mid(from, c - from).toString();
}

QString quoted_name(QStringView name)
{
    QString out;
    out.reserve(name.size() + 2);
    out.append(u'\'');
    for (QChar c : name) {
        out.append(c);
        if (c == u'\'')
            out.append(c);
    }
    out.append(u'\'');
    return out;
}

QString request_line(QStringView command, const QStringList &fields)
{
    QString line = command.toString();
    for (const QString &f : fields) {
        line += f;
        line += u'^';
    }
    return line;
}

} // namespace dk
