// The byte-level reader against the text splitter it stands in for: random
// lines made of the bytes that matter (separators, quotes, blanks, line ends,
// record marks, bytes of the upper half) must give the same fields, on the
// narrow and on the wide scan.
#include "core/net/code_page.h"
#include "core/net/line_reader.h"
#include "core/net/raw_fields.h"
#include "core/net/wire_text.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

using namespace dk;

namespace {

// Decodes each field with text(i), so the result is comparable with split_fields, which splits
// already-decoded text.
QStringList decoded(const RawFields &fields)
{
    QStringList out;
    for (qsizetype i = 0; i < fields.count(); ++i)
        out.append(fields.text(i));
    return out;
}

// Records are decoded one by one with from_wire, as read_records receives the whole payload
// already decoded.
QStringList decoded(const QList<QByteArrayView> &records)
{
    QStringList out;
    for (QByteArrayView r : records)
        out.append(from_wire(r));
    return out;
}

// Mostly the bytes the splitter treats specially, so that quotes, runs of
// separators and marks meet often; lengths cross the 16-byte vector steps.
QByteArray random_line(QRandomGenerator &random, bool with_marks)
{
    static const QByteArray special = QByteArrayLiteral("&^~ \r\n'\"`{}/");
    QByteArray line;
    // Lines end once length is reached, but the last mark or plain run can carry a line past it by
    // up to 24 bytes.
    const int length = int(random.bounded(with_marks ? 160 : 240));
    while (line.size() < length) {
        // With marks: picks 0-11 add a mark, 12-44 a special byte, 45-54 an upper-half byte, 55-57
        // a control byte and 58-99 a plain run; without marks the special bytes take all of 0-44.
        const quint32 pick = random.bounded(100);
        if (with_marks && pick < 12) {
            const int k = int(random.bounded(14));
            // Marks look like "{7}" or "{/7}" with k from 0 to 13, so closings without openings
            // and numbers above the record count both occur.
            line += (random.bounded(2) ? "{/" : "{") + QByteArray::number(k) + '}';
        } else if (pick < 45) {
            line += special[int(random.bounded(int(special.size())))];
        } else if (pick < 55) {
            line += char(0x80 + random.bounded(0x80));
        } else if (pick < 58) {
            // Bytes below 32, which include NUL, tab, CR and LF, so line ends inside a field are
            // part of the mix.
            line += char(random.bounded(32));
        } else {
            const int run = 1 + int(random.bounded(24)); // long plain runs
            for (int i = 0; i < run; ++i)
                line += char('a' + random.bounded(26));
        }
    }
    return line;
}

} // namespace

class TestRawFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void random_lines_split_as_the_text_splitter()
    {
        // A third set with '&' as its only stop, so that the other bytes that usually separate
        // fields must stay inside fields.
        static constexpr StopBytes amp_only("&");
        const struct {
            QStringView text;
            const StopBytes &stops;
        } sets[] = {{kLineSeparators, kLineStops}, {kRecordSeparators, kRecordStops}, {u"&", amp_only}};
        // With a fixed seed every failure repeats; the message gives the case number and the line,
        // percent-encoded so that control and upper-half bytes stay readable.
        QRandomGenerator random(20261212);
        for (int n = 0; n < 30000; ++n) {
            const QByteArray line = random_line(random, false);
            for (const auto &set : sets) {
                const QStringList expected = split_fields(from_wire(line), set.text);
                const QStringList got = decoded(RawFields(line, set.stops));
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("case %1, separators %2: %3").arg(n).arg(set.text).arg(
                        QString::fromLatin1(line.toPercentEncoding()))));
            }
        }
    }

    void random_record_lists_read_as_read_records()
    {
        QRandomGenerator random(1103);
        for (int n = 0; n < 30000; ++n) {
            const QByteArray payload = random_line(random, true);
            // Counts run from -2 to 13, so negative and zero counts reach both readers along with
            // counts above and below the marks present.
            const int count = int(random.bounded(16)) - 2;
            const QStringList expected = read_records(count, from_wire(payload));
            const QStringList got = decoded(read_raw_records(count, payload));
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("case %1, count %2: %3")
                                     .arg(n)
                                     .arg(count)
                                     .arg(QString::fromLatin1(payload.toPercentEncoding()))));
        }
    }

    void a_broadcast_read_without_decoding()
    {
        // Split on '&', this gives three fields: the command, the record count "2" and both
        // records as one raw field.
        const QByteArray line = "qz_broadcast_round_winners&2&{1}anna~r5~175~2175{/1}{2}b\xe9la~r0~40~1940{/2}";
        const RawFields f(line);
        QCOMPARE(f.count(), 3);
        QCOMPARE(command_of(line), QByteArrayView("qz_broadcast_round_winners"));
        QCOMPARE(f.number(1), std::optional<qint64>(2));
        // The count from field 1 and the raw, undecoded field 2 go straight to the record reader,
        // so no text is decoded before a field is asked for.
        const QList<QByteArrayView> records = read_raw_records(int(*f.number(1)), f.raw(2));
        // The second record splits into "b\xe9la", "r0", "40" and "1940"; the 0xE9 byte comes out
        // as U+00E9 only once text(0) decodes it.
        const RawFields second(records[1], kRecordStops);
        QCOMPARE(second.text(0), QStringLiteral("b\u00e9la"));
        QCOMPARE(second.number(3), std::optional<qint64>(1940));
        QVERIFY(second.is(1, "r0"));
        // An index past the last field gives an empty view rather than failing.
        QCOMPARE(second.raw(9), QByteArrayView());
        // A number followed by a blank yields no value, so number() accepts only the digits
        // themselves.
        QCOMPARE(RawFields("qz_x&4 ").number(1), std::optional<qint64>());
        // Long stretches without a stop byte, a stop at every offset of a step.
        for (int at = 0; at < 200; ++at) {
            QByteArray long_line(300, 'x');
            long_line[at] = '^';
            long_line[at + 70] = '\'';
            QCOMPARE(decoded(RawFields(long_line)), split_fields(from_wire(long_line)));
        }
    }

    void lines_framed_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<QList<qsizetype>>("dropped");
        QTest::newRow("two in one piece") << QByteArrayList{"a&1\r\nb&2\r\n"} << QByteArrayList{"a&1\r\n", "b&2\r\n"}
                                          << QList<qsizetype>{};
        QTest::newRow("CR and LF apart") << QByteArrayList{"a&1\r", "\nb"} << QByteArrayList{"a&1\r\n"}
                                         << QList<qsizetype>{};
        QTest::newRow("lone LF and CR stay inside") << QByteArrayList{"a\nb\rc\r\n"} << QByteArrayList{"a\nb\rc\r\n"}
                                                    << QList<qsizetype>{};
        QTest::newRow("too long at once") << QByteArrayList{"0123456789\r\nok\r\n"} << QByteArrayList{"ok\r\n"}
                                          << QList<qsizetype>{12};
        QTest::newRow("too long in pieces, CR kept across")
            << QByteArrayList{"0123456", "789\r", "\nok\r\n"} << QByteArrayList{"ok\r\n"} << QList<qsizetype>{12};
        QTest::newRow("limit itself passes") << QByteArrayList{"0123456\r\n"} << QByteArrayList{"0123456\r\n"}
                                             << QList<qsizetype>{};
    }
    void lines_framed()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QByteArrayList, lines);
        QFETCH(QList<qsizetype>, dropped);
        // Limit of 9 bytes: "0123456\r\n" is exactly 9 and passes, while "0123456789\r\n" is 12
        // and is dropped and reported with that length.
        LineReader reader(9);
        QByteArrayList got;
        QList<qsizetype> got_dropped;
        for (const QByteArray &piece : pieces) {
            // Each piece comes from a fresh device, so any state carried between pieces, such as a
            // CR at the end of "789\r" waiting for its LF, lives in the reader itself.
            QBuffer device;
            device.setData(piece);
            device.open(QIODevice::ReadOnly);
            reader.read_from(device);
            reader.take_lines([&](QByteArrayView line) { got.append(line.toByteArray()); },
                              [&](qsizetype length) { got_dropped.append(length); });
        }
        QCOMPARE(got, lines);
        QCOMPARE(got_dropped, dropped);
    }

    void lines_taken_one_at_a_time()
    {
        LineReader reader;
        reader.append("a\r\nb\r\nc");
        QByteArrayView line;
        qsizetype dropped = 0;
        QCOMPARE(reader.take(&line, &dropped), LineReader::Taken::Line);
        QCOMPARE(line, QByteArrayView("a\r\n"));
        // "b\r\n" is still buffered; the trailing "c" has no CR LF, so after b the reader returns
        // Nothing until "\r\n" is appended.
        QVERIFY(reader.has_line());
        QCOMPARE(reader.take(&line, &dropped), LineReader::Taken::Line);
        QCOMPARE(reader.take(&line, &dropped), LineReader::Taken::Nothing);
        reader.append("\r\n");
        QCOMPARE(reader.take(&line, &dropped), LineReader::Taken::Line);
        QCOMPARE(line, QByteArrayView("c\r\n"));
        // Nothing stays buffered once every complete line has been taken.
        QCOMPARE(reader.buffered(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRawFields)
#include "test_raw_fields.moc"
