/*
 * Builds response lines as text: each value is made wire-safe and trimmed, an empty result is
 * replaced by the empty marker, and values are joined by "&". Record lists become numbered blocks
 * "{n}...{/n}" whose values are joined by "~", and record_lines spreads a long list over several
 * lines that each repeat the trailing values. bytes() converts the finished text with to_wire and
 * ends it with CR LF.
 */
#include "server/net/wire_line.h"

#include "core/net/code_page.h"
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

namespace dk::srv {

QString wire_safe(QStringView value)
{
    QString out = value.toString();
    // Each character is replaced by exactly one other, so the length never changes.
    for (QChar &c : out) {
        switch (c.unicode()) {
        // A plain quote would make the client's splitter swallow every later
        // field; the typographic quotes read the same and are plain text.
        case u'\'':
            c = QChar(0x2019);
            break;
        case u'"':
            c = QChar(0x201D);
            break;
        case u'&':
        case u'^':
        case u'~':
        case u'{':
        case u'}':
        case u'\r':
        case u'\n':
        case u'\0':
            // These become blanks, and the trim in add() then removes them at the ends, so a value
            // of "&" alone travels as the empty marker.
            c = u' ';
            break;
        default:
            break;
        }
    }
    return out;
}

QString money_text(qint64 cents)
{
    return shortest_decimal(double(cents) / 100.0);
}

WireLine::WireLine(QStringView command)
    : text_(command.toString())
{}

WireLine &WireLine::add(const QString &value)
{
    text_ += u'&';
    const QString safe = wire_safe(value).trimmed();
    text_ += safe.isEmpty() ? kEmptyMarkerText : safe;
    return *this;
}

WireLine &WireLine::add(qint64 value)
{
    text_ += u'&';
    // Numbers need no cleaning and are never empty.
    text_ += QString::number(value);
    return *this;
}

WireLine &WireLine::add_all(const QStringList &values)
{
    for (const QString &v : values)
        add(v);
    return *this;
}

WireLine &WireLine::add_records(const QList<QStringList> &records)
{
    // An empty list still sends a count of 0 and the marker as its payload, so the fields after it
    // keep their places.
    add(qint64(records.size()));
    text_ += u'&';
    text_ += records.isEmpty() ? kEmptyMarkerText : records_payload(records);
    return *this;
}

WireLine &WireLine::add_raw(const QString &text)
{
    // Neither "&" nor cleaning is added: the caller supplies the separators.
    text_ += text;
    return *this;
}

QByteArray WireLine::bytes() const
{
    QByteArray b = to_wire(text_);
    b += "\r\n";
    return b;
}

QString record_text(const QStringList &values)
{
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += u'~';
        const QString safe = wire_safe(values[i]).trimmed();
        out += safe.isEmpty() ? kEmptyMarkerText : safe;
    }
    return out;
}

QString records_payload(const QList<QStringList> &records, int first)
{
    QString out;
    // With first 1, records [a, b] and [c] give "{1}a~b{/1}{2}c{/2}".
    int k = first;
    for (const QStringList &r : records) {
        const QString n = QString::number(k++);
        out += u'{';
        out += n;
        out += u'}';
        out += record_text(r);
        out += QLatin1String("{/");
        out += n;
        out += u'}';
    }
    return out;
}

QList<WireLine> record_lines(QStringView command, const QList<QStringList> &records, const QStringList &after,
                             int max_bytes)
{
    QList<WireLine> lines;
    QList<QStringList> chunk;
    qsizetype chunk_bytes = 0;
    auto flush = [&] {
        WireLine line(command);
        line.add_records(chunk);
        line.add_all(after);
        lines.append(line);
        chunk.clear();
        chunk_bytes = 0;
    };
    for (const QStringList &r : records) {
        // The 16 added to each record covers its marks and number; the size is counted in
        // characters, not encoded bytes.
        const qsizetype size = record_text(r).size() + 16;
        // A record larger than max_bytes still goes out, alone on its own line, because an empty
        // chunk is never flushed.
        if (!chunk.isEmpty() && chunk_bytes + size > max_bytes)
            flush();
        chunk.append(r);
        chunk_bytes += size;
    }
    // An empty record list still yields one line with count 0, so the trailing values are sent.
    if (!chunk.isEmpty() || lines.isEmpty())
        flush();
    return lines;
}

} // namespace dk::srv
