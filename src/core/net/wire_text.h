#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace dk {

// The empty marker: every field without a value travels as a single backtick,
// because the splitter drops empty fields and a truly empty one would shift
// every later field.
inline constexpr QChar kEmptyMarker = u'`';
inline const QString kEmptyMarkerText = QStringLiteral("`");
inline bool is_empty_marker(QStringView field) { return field.size() == 1 && field[0] == kEmptyMarker; }
inline QString or_empty_marker(const QString &value) { return value.isEmpty() ? kEmptyMarkerText : value; }

inline constexpr QStringView kLineSeparators = u"&^";
inline constexpr QStringView kRecordSeparators = u"~";

// Removes one final CR LF pair; a lone CR or LF at the end stays.
QString strip_line_end(const QString &text);

// The field splitter. Leading spaces of a field are dropped and trailing ones
// kept; an empty field vanishes; an apostrophe or double quote opens a quoted
// stretch that swallows separators up to the same quote (quotes stay in the
// field); CR and LF end a field like a separator.
QStringList split_fields(QStringView text, QStringView separators = kLineSeparators);

// Record k of a numbered record list is the text between the first "{k}" and
// the first "{/k}" of the payload; a missing mark gives an empty record.
// A count of 0 or less gives no records.
QStringList read_records(int count, QStringView payload);
// The same records as views into the payload, which must outlive them: the
// big broadcasts carry thousands of records.
QList<QStringView> read_record_views(int count, QStringView payload);

// The text between the first "<tag>" and the first "</tag>" that follows it;
// empty when either is missing.
QString tagged_value(QStringView text, QStringView tag);

// A name in single quotes with each inner single quote doubled, as the logs
// write player names.
QString quoted_name(QStringView name);

// Builds a plain request line: the command (ending in "&") then each field
// followed by "^".
QString request_line(QStringView command, const QStringList &fields = {});

} // namespace dk
