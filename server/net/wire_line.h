#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace dk::srv {

// Removes what would break a response line for every client: the separators
// "&" and "^", the record marks and "~", and line ends become blanks; plain
// quotes, which open a stretch the client's splitter does not cut, become
// typographic ones.
QString wire_safe(QStringView value);

// Money is kept in hundredths of a token; the wire shows the shortest decimal.
QString money_text(qint64 cents);

// A response or broadcast line: the command, then values joined by "&". An
// empty value travels as the empty marker, because the client's splitter
// drops empty fields and every later field would shift.
class WireLine {
public:
    explicit WireLine(QStringView command);

    WireLine &add(const QString &value);
    WireLine &add(QStringView value) { return add(value.toString()); }
    WireLine &add(const char16_t *value) { return add(QString::fromUtf16(value)); }
    WireLine &add(qint64 value);
    WireLine &add(int value) { return add(qint64(value)); }
    WireLine &add_money(qint64 cents) { return add(money_text(cents)); }
    WireLine &add_all(const QStringList &values);
    // A numbered record list: the count, then one payload field.
    WireLine &add_records(const QList<QStringList> &records);
    // Text appended as is, for the tagged avatar lines.
    WireLine &add_raw(const QString &text);

    const QString &text() const { return text_; }
    QByteArray bytes() const; // Windows-1252 with CR LF

private:
    QString text_;
};

// Record values joined by "~", each made wire-safe; an empty value becomes
// the empty marker.
QString record_text(const QStringList &values);
QString records_payload(const QList<QStringList> &records, int first = 1);

// One broadcast may carry many records, but a client reads at most 65,535
// bytes of a line; longer lists go out as several lines, numbered from 1 each.
QList<WireLine> record_lines(QStringView command, const QList<QStringList> &records, const QStringList &after = {},
                             int max_bytes = 60000);

} // namespace dk::srv
