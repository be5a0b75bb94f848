// The big broadcasts' readers on views: every line and record splits into
// exactly the fields split_fields gives, every record list into the records
// read_records gives, and every stamp into the value to_decimal gives.

#include "core/game/field_views.h"
#include "core/game/line_fields.h"

#include <QTest>

#include <cmath>

using namespace dk;

namespace {

// Copies each view in the reader to a string, so the reader's fields can be compared with
// split_fields' string list.
QStringList texts_of(const FieldViews &f)
{
    QStringList out;
    for (qsizetype i = 0; i < f.count(); ++i)
        out << f[i].toString();
    return out;
}

} // namespace

class TestFieldViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fields_split_as_split_fields_data()
    {
        // Each row gives a text and the set of characters that separate its fields.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separators");
        const QString line = QStringLiteral("&^");
        const QString record = QStringLiteral("~");
        QTest::newRow("line") << "qz_round_stop&12&17" << line;
        QTest::newRow("both separators") << "qz_x&a^b&c^" << line;
        // Runs of separators and a trailing separator yield no empty fields, so this row has to
        // give only qz_x, a and b.
        QTest::newRow("empty fields vanish") << "qz_x&&a^^&b&" << line;
        QTest::newRow("leading blanks, CR and LF") << "qz_x&  a& \r\nb&c  " << line;
        QTest::newRow("CR and LF end a field") << "qz_x&a\rb\nc" << line;
        // Between a quote and its closing quote, separators do not split the field.
        QTest::newRow("a quote swallows separators") << "qz_x&o'neil&x'&y" << line;
        QTest::newRow("double quote") << "qz_x&a\"b&c\"d&e" << line;
        // A quote that never closes; the reader must end the field exactly where split_fields
        // does.
        QTest::newRow("unclosed quote") << "qz_x&it's&all&one" << line;
        QTest::newRow("quote mid field") << "a'b~c'd~e" << record;
        QTest::newRow("record") << " anna~ r100~ <1>2</1>~ 101" << record;
        // With only "~" as separator, "&" and "^" are ordinary characters.
        QTest::newRow("record keeps line separators") << "a&b~c^d" << record;
        QTest::newRow("only blanks") << "   " << line;
        QTest::newRow("empty") << "" << line;
        // A separator outside ASCII must split like any other.
        QTest::newRow("separator other than ASCII") << QStringLiteral("a\u00a7b&c") << QStringLiteral("\u00a7&");
    }
    void fields_split_as_split_fields()
    {
        QFETCH(QString, text);
        QFETCH(QString, separators);
        // The reader built on the text must give exactly split_fields' fields, in the same order.
        QCOMPARE(texts_of(FieldViews(text, separators)), split_fields(text, separators));
        // A reused reader forgets the last text.
        FieldViews reused(QStringLiteral("x&y&z&w&v"));
        // The reader held five fields before this split, so any left-over field would show up as a
        // mismatch.
        reused.split(text, separators);
        QCOMPARE(texts_of(reused), split_fields(text, separators));
        // A long text (a full house's broadcast) is searched, not walked.
        const QString padding(600, u'y');
        for (const QString &long_text : {text + padding, padding + separators.front() + text, padding + text})
            QCOMPARE(texts_of(FieldViews(long_text, separators)), split_fields(long_text, separators));
    }

    void records_read_as_read_records_data()
    {
        // Each row gives the declared record count and the payload that holds the marked records.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("payload");
        QTest::newRow("two") << 2 << "{1}a~b{/1}{2}c~d{/2}";
        QTest::newRow("out of order") << 2 << "{2}c{/2}{1}a{/1}";
        QTest::newRow("a mark missing") << 3 << "{1}a{/1}{3}c{/3}";
        // A closing mark before its opening one, a mark with a leading zero, a repeated mark and
        // nested marks: the views must agree with read_records in every case.
        QTest::newRow("close before open") << 1 << "{/1}{1}a";
        QTest::newRow("not canonical") << 1 << "{01}a{/01}";
        QTest::newRow("first mark wins") << 1 << "{1}a{/1}{1}b{/1}";
        // A huge, zero or negative count must give the same result as read_records.
        QTest::newRow("hostile count") << 2000000000 << "{1}a{/1}";
        QTest::newRow("none") << 0 << "{1}a{/1}";
        QTest::newRow("negative") << -3 << "{1}a{/1}";
        QTest::newRow("empty payload") << 2 << "";
        QTest::newRow("nested braces") << 2 << "{1}{2}x{/2}{/1}";
    }
    void records_read_as_read_records()
    {
        QFETCH(int, count);
        QFETCH(QString, payload);
        // The views point into payload, which lives for the whole slot, so converting them to text
        // afterwards reads valid data.
        const QList<QStringView> views = read_record_views(count, payload);
        QStringList texts;
        for (QStringView v : views)
            texts << v.toString();
        QCOMPARE(texts, read_records(count, payload));
        // Builds a broadcast line with the count as field 1 and the payload as field 2; records()
        // reads both from the line.
        const QString line = QStringLiteral("qz_broadcast_x&%1&%2").arg(count).arg(payload);
        const auto from_line = FieldViews(line).records();
        QVERIFY(from_line);
        // Only the number of records is compared, against read_records on field 2 as split_fields
        // gives it.
        QCOMPARE(from_line->size(), read_records(count, split_fields(line).value(2)).size());
        // A count field that is not a number makes records() give no result.
        QVERIFY(!FieldViews(QStringLiteral("qz_x&many&{1}a{/1}")).records());
    }

    void stamps_read_as_to_decimal_data()
    {
        QTest::addColumn<QString>("text");
        // The rows cover signs, leading zeros, digits beyond double precision, exponents, lone or
        // misplaced dots, blanks, inf, nan, a comma and the empty text.
        for (const char *t : {"1765541299.123", "1765541299", "0", "-0", "-12.5", "007.25", "0.1", "0.30000000000000004",
                              "123456789012345678901234567890", "9007199254740993", "1.7976931348623157", "1e5", "1.",
                              ".5", "-", "+3", "1.2.3", "12a", " 12", "12 ", "", "inf", "nan", "1,5",
                              "1234567890123456789012345678901234567890123", "0.000000000000000000000000000001"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void stamps_read_as_to_decimal()
    {
        QFETCH(QString, text);
        // decimal_value must agree with to_decimal both on whether the text is a number and on its
        // exact value.
        const auto expected = to_decimal(text);
        const auto value = decimal_value(text);
        QCOMPARE(value.has_value(), expected.has_value());
        if (expected) {
            // The sign is compared on its own because -0 == 0 is true, while "-0" must keep its
            // sign bit.
            QCOMPARE(std::signbit(*value), std::signbit(*expected));
            // Exact equality with no tolerance; a failure prints the value with 17 significant
            // digits.
            QVERIFY2(*value == *expected, qPrintable(QString::number(*value, 'g', 17)));
        }
    }

    void whole_numbers_read_as_to_int64_data()
    {
        QTest::addColumn<QString>("text");
        // The rows sit on both 64-bit limits and one past the top, plus signs, decimals, blanks
        // and a 23-digit text.
        for (const char *t : {"0", "-0", "2000", "-35", "007", "999999999999999999", "-999999999999999999",
                              "9223372036854775807", "-9223372036854775808", "9223372036854775808", "+5", "5+", "1.0",
                              " 5", "5 ", "", "-", "x", "12345678901234567890123"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void whole_numbers_read_as_to_int64()
    {
        QFETCH(QString, text);
        // whole_value must match to_int64 exactly, including giving no value at all.
        QCOMPARE(whole_value(text), to_int64(text));
        const QString line = QStringLiteral("x&") + text;
        // Field 1's int32 from the view reader must match LineFields' for the same line.
        QCOMPARE(FieldViews(line).int32(1), LineFields(line).int32(1));
    }
};

QTEST_GUILESS_MAIN(TestFieldViews)
#include "test_field_views.moc"
