/*
 * Tests the text layer above the codec. It covers splitting a line into fields on a chosen
 * separator set, with quote and blank rules, and removing a CR LF line end. It also covers pulling
 * numbered {n}...{/n} records from a payload and reading <tag>value</tag> pairs. Further tests
 * cover quoting names, building request lines, and parsing or formatting integers, decimals, flags
 * and times of day. One test chains split_fields, read_records and split_fields again, as a line
 * carrying a record list is read.
 */
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

#include <QTest>

using namespace dk;

class TestWireText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void split_fields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("separators");
        QTest::addColumn<QStringList>("fields");
        const QString line_seps = QStringLiteral("&^");
        // A lone backquote stays as its own field rather than being dropped as empty.
        QTest::newRow("empty marker") << "qz_search_sn_responce&`" << line_seps << QStringList{"qz_search_sn_responce", "`"};
        QTest::newRow("both separators") << "qz_x&a^b&c^" << line_seps << QStringList{"qz_x", "a", "b", "c"};
        // Runs of & and ^ collapse, so no empty field appears between adjacent separators.
        QTest::newRow("&& leaves no gap") << "qz_x&a&&b" << line_seps << QStringList{"qz_x", "a", "b"};
        QTest::newRow("^^ leaves no gap") << "qz_x&a^^b" << line_seps << QStringList{"qz_x", "a", "b"};
        QTest::newRow("&^ leaves no gap") << "qz_x&a&^b" << line_seps << QStringList{"qz_x", "a", "b"};
        // Leading blanks are trimmed from each field while trailing blanks are kept.
        QTest::newRow("leading blank dropped, trailing kept") << "qz_x&  a &b " << line_seps << QStringList{"qz_x", "a ", "b "};
        QTest::newRow("blank-only field vanishes") << "qz_x&a&   &b" << line_seps << QStringList{"qz_x", "a", "b"};
        // An unmatched apostrophe quotes the rest of the line, separators included. A name such as
        // o'neil therefore swallows every later field.
        QTest::newRow("apostrophe swallows to end") << "qz_x&o'neil&b^c" << line_seps << QStringList{"qz_x", "o'neil&b^c"};
        // Quote characters stay in the field text; only the separators between them are ignored.
        QTest::newRow("apostrophe pair closes") << "qz_x&'a&b'c&d" << line_seps << QStringList{"qz_x", "'a&b'c", "d"};
        QTest::newRow("double quote") << "qz_x&\"a^b\"&c" << line_seps << QStringList{"qz_x", "\"a^b\"", "c"};
        QTest::newRow("other quote inside quotes") << "qz_x&'a\"b'&c" << line_seps << QStringList{"qz_x", "'a\"b'", "c"};
        // CR and LF also end a field, and the pair leaves no empty field between them.
        QTest::newRow("CR LF inside ends a field") << "qz_x&a\r\nb" << line_seps << QStringList{"qz_x", "a", "b"};
        QTest::newRow("trailing LF") << "qz_x&a\n" << line_seps << QStringList{"qz_x", "a"};
        QTest::newRow("records by tilde") << "anna~`~ bob ~r5" << QStringLiteral("~") << QStringList{"anna", "`", "bob ", "r5"};
        // The separator set is chosen per call: with only &, a ^ stays inside the field.
        QTest::newRow("only & for server commands") << "qz_force_all_players_logout&a^b" << QStringLiteral("&") << QStringList{"qz_force_all_players_logout", "a^b"};
        // A trailing separator leaves no empty last field, and an empty line gives no fields at
        // all.
        QTest::newRow("bare name") << "qz_force_all_players_logout&" << line_seps << QStringList{"qz_force_all_players_logout"};
        QTest::newRow("nothing") << "" << line_seps << QStringList{};
    }
    void split_fields()
    {
        QFETCH(QString, line);
        QFETCH(QString, separators);
        QFETCH(QStringList, fields);
        // The dk:: prefix is needed because the slot of the same name would otherwise hide the
        // library function inside the class.
        QCOMPARE(dk::split_fields(line, separators), fields);
    }

    void strip_line_end_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("CR LF") << "abc\r\n" << "abc";
        // Only a complete CR LF pair is removed, and only one pair.
        QTest::newRow("LF alone stays") << "abc\n" << "abc\n";
        QTest::newRow("CR alone stays") << "abc\r" << "abc\r";
        QTest::newRow("only CR LF") << "\r\n" << "";
        QTest::newRow("one pair only") << "a\r\n\r\n" << "a\r\n";
        QTest::newRow("short") << "\n" << "\n";
    }
    void strip_line_end()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(dk::strip_line_end(in), out);
    }

    void read_records_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("records");
        // Count sets the list length. Record k is the text between the first {k} and {/k}, so
        // order in the payload does not matter and a missing record becomes an empty string.
        QTest::newRow("two records") << 2 << "{1}a~b{/1}{2}c~d{/2}" << QStringList{"a~b", "c~d"};
        QTest::newRow("count 0") << 0 << "{1}a{/1}" << QStringList{};
        // A zero or negative count gives an empty list.
        QTest::newRow("negative") << -3 << "{1}a{/1}" << QStringList{};
        QTest::newRow("count decides") << 1 << "{1}a{/1}{2}b{/2}" << QStringList{"a"};
        QTest::newRow("out of order payload") << 2 << "{2}b{/2}{1}a{/1}" << QStringList{"a", "b"};
        QTest::newRow("missing record") << 2 << "{1}a{/1}" << QStringList{"a", ""};
        QTest::newRow("first occurrence wins") << 1 << "{1}a{/1}{1}z{/1}" << QStringList{"a"};
        QTest::newRow("empty record") << 1 << "{1}{/1}" << QStringList{""};
        QStringList eleven;
        QString payload;
        for (int k = 1; k <= 11; ++k) {
            eleven << QStringLiteral("r%1").arg(k);
            payload += QStringLiteral("{%1}r%1{/%1}").arg(k);
        }
        // Tags match whole numbers, so {1} is not found inside {11} and {01} is not {1}.
        QTest::newRow("1 and 11 do not mix") << 11 << payload << eleven;
        QTest::newRow("{01} is not {1}") << 1 << "{01}x{/01}{1}a{/1}" << QStringList{"a"};
        // A huge count does not yield a huge list; with one record present the result is that
        // record plus one empty entry.
        QTest::newRow("hostile count") << 2000000000 << "{1}a{/1}" << QStringList{"a", ""};
    }
    void read_records()
    {
        QFETCH(int, count);
        QFETCH(QString, payload);
        QFETCH(QStringList, records);
        QCOMPARE(dk::read_records(count, payload), records);
    }

    void a_record_list_from_a_line()
    {
        // The braced payload stays whole as field 2 because ~ is not a line separator.
        const QStringList f = dk::split_fields(u"qz_broadcast_login_events&2&{1}anna~x{/1}{2}bob~y{/2}&17");
        QCOMPARE(f.size(), 4);
        const QStringList records = dk::read_records(2, f[2]);
        // Each record is then split on kRecordSeparators into its own fields.
        QCOMPARE(dk::split_fields(records[0], kRecordSeparators), (QStringList{"anna", "x"}));
        QCOMPARE(dk::split_fields(records[1], kRecordSeparators), (QStringList{"bob", "y"}));
    }

    void tagged_value_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value");
        // The value is the text between <tag> and </tag>. It is empty when either tag is missing,
        // and tag 1 matches only <1>, never the start of <145>.
        QTest::newRow("two tags") << "qz_x&<player_name>anna</player_name><avatar>0A1</avatar>" << "avatar" << "0A1";
        QTest::newRow("name") << "qz_x&<player_name>anna</player_name><avatar>0A1</avatar>" << "player_name" << "anna";
        QTest::newRow("missing close") << "<avatar>abc" << "avatar" << "";
        QTest::newRow("missing open") << "abc</avatar>" << "avatar" << "";
        QTest::newRow("bet segment") << "<17>5</17><145>20</145>" << "145" << "20";
        QTest::newRow("1 is not 145") << "<145>20</145><1>3</1>" << "1" << "3";
    }
    void tagged_value()
    {
        QFETCH(QString, text);
        QFETCH(QString, tag);
        QFETCH(QString, value);
        QCOMPARE(dk::tagged_value(text, tag), value);
    }

    void quoted_name()
    {
        QCOMPARE(dk::quoted_name(u"anna"), QStringLiteral("'anna'"));
        // Apostrophes inside the name are doubled before the whole name is wrapped in apostrophes.
        QCOMPARE(dk::quoted_name(u"o'neil"), QStringLiteral("'o''neil'"));
    }

    void request_line()
    {
        QCOMPARE(dk::request_line(u"qz_get_user_login_status&"), QStringLiteral("qz_get_user_login_status&"));
        // Each argument is followed by ^ and appended after the command's &.
        QCOMPARE(dk::request_line(u"qz_search_sn&", {"`", "ABC"}), QStringLiteral("qz_search_sn&`^ABC^"));
    }

    void values()
    {
        // The whole string must be a decimal int32. Values past 2147483647, a trailing blank,
        // letters and the backquote marker all give no value.
        QCOMPARE(to_int32(u"42"), std::optional<int>(42));
        QCOMPARE(to_int32(u"-7"), std::optional<int>(-7));
        QCOMPARE(to_int32(u"2147483648"), std::optional<int>());
        QCOMPARE(to_int32(u"4 "), std::optional<int>());
        QCOMPARE(to_int32(u"x"), std::optional<int>());
        QCOMPARE(to_int32(u"`"), std::optional<int>());
        QCOMPARE(to_decimal(u"10.75"), std::optional<double>(10.75));
        // Only a dot is accepted as the decimal point.
        QCOMPARE(to_decimal(u"10,75"), std::optional<double>());
        QCOMPARE(to_flag(u"TRUE"), std::optional<bool>(true));
        QCOMPARE(to_flag(u"0"), std::optional<bool>(false));
        // Any nonzero number counts as true, -1 included.
        QCOMPARE(to_flag(u"-1"), std::optional<bool>(true));
        // Trailing zeros and float noise are dropped: 1600.0 prints as 1600, 0.1 + 0.2 as 0.3, and
        // negative zero as 0.
        QCOMPARE(shortest_decimal(1600.0), QStringLiteral("1600"));
        QCOMPARE(shortest_decimal(12.5), QStringLiteral("12.5"));
        QCOMPARE(shortest_decimal(0.1 + 0.2), QStringLiteral("0.3"));
        QCOMPARE(shortest_decimal(-0.0), QStringLiteral("0"));
        // The result is seconds since midnight: 13:05:09 is 46800 + 300 + 9 = 47109. Hours above
        // 23 are rejected.
        QCOMPARE(to_time_of_day(u"13:05:09"), std::optional<int>(13 * 3600 + 5 * 60 + 9));
        QCOMPARE(to_time_of_day(u"25:00:00"), std::optional<int>());
        // Formatting wraps modulo one day both ways: 86461 gives 00:01:01, and -1 gives 23:59:59.
        QCOMPARE(format_time_of_day(86400 + 61), QStringLiteral("00:01:01"));
        QCOMPARE(format_time_of_day(-1), QStringLiteral("23:59:59"));
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestWireText)
#include "test_wire_text.moc"
