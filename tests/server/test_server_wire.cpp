// The server's side of the text protocol: request values, response lines,
// record lists, the avatar text encoding and the name rules.

#include "core/net/code_page.h"
#include "core/net/wire_text.h"
#include "server/name_rules.h"
#include "server/net/request.h"
#include "server/net/wire_line.h"

#include <QTest>

using namespace dk;
using namespace dk::srv;

class TestServerWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the request as sent, its command up to and including the ampersand, and its
    // values split at the carets.
    void request_values_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("no values") << "qz_get_user_login_status&"
                                   << "qz_get_user_login_status&" << QStringList{};
        // A backtick arrives as a value of its own and is kept as it is.
        QTest::newRow("two") << "qz_search_sn&AB12^`^"
                             << "qz_search_sn&" << QStringList{"AB12", "`"};
        // A quote must not swallow the values after it.
        QTest::newRow("quote in a note") << "qz_x&it's^b^"
                                         << "qz_x&" << QStringList{"it's", "b"};
        QTest::newRow("blanks kept") << "qz_x& a ^b^"
                                     << "qz_x&" << QStringList{" a ", "b"};
        // The last value needs no closing caret.
        QTest::newRow("no final caret") << "qz_x&a^b"
                                        << "qz_x&" << QStringList{"a", "b"};
        // An empty value between two carets keeps its place, so later values keep their positions.
        QTest::newRow("empty value kept in place") << "qz_x&a^^c^"
                                                   << "qz_x&" << QStringList{"a", "", "c"};
    }
    void request_values()
    {
        QFETCH(QString, plain);
        QFETCH(QString, command);
        QFETCH(QStringList, values);
        const auto r = parse_request(plain);
        QVERIFY(r.has_value());
        QCOMPARE(r->command, command);
        QCOMPARE(r->values, values);
        // Asking for a value past the end gives an empty string instead of failing.
        QCOMPARE(r->value(values.size() + 1), QString());
    }

    // Every accepted row begins with "qz_" and has an ampersand after the command; "hello&world^"
    // has the same shape otherwise and is refused.
    void not_requests()
    {
        QVERIFY(!parse_request(QStringLiteral("qz_no_ampersand")).has_value());
        QVERIFY(!parse_request(QStringLiteral("&qz_x")).has_value());
        QVERIFY(!parse_request(QStringLiteral("hello&world^")).has_value());
    }

    void response_lines()
    {
        WireLine line(u"qz_x");
        // An empty field is written as a backtick, the protocol's separators & ^ ~ { } become
        // blanks, and money is given in hundredths: 1250 is written "12.5" and 100 "1".
        line.add(QString()).add(u"a&b^c~d{e}f").add(42).add_money(1250).add_money(100);
        QCOMPARE(line.text(), QStringLiteral("qz_x&`&a b c d e f&42&12.5&1"));
        // bytes() is text() ended by CR LF.
        QCOMPARE(line.bytes(), QByteArray("qz_x&`&a b c d e f&42&12.5&1\r\n"));
        // The client's splitter sees every field in place.
        QCOMPARE(split_fields(line.text()).size(), 6);
        // é goes out as the single byte 0xE9, not as UTF-8.
        QCOMPARE(WireLine(u"qz_y").add(QStringLiteral("caf\u00e9")).bytes(), QByteArray("qz_y&caf\xe9\r\n"));
        // A note with quotes must not swallow the fields after it.
        const WireLine quoted = WireLine(u"qz_z").add(QStringLiteral("it's \"fine\"")).add(1);
        // Straight quotes are turned into typographic ones, so the client's splitter cannot take
        // them for quoting; on the wire they become 0x92 and 0x94.
        QCOMPARE(split_fields(quoted.text()), (QStringList{"qz_z", QStringLiteral("it\u2019s \u201Dfine\u201D"), "1"}));
        // The literal is cut after \x94 because "f" is a hex digit and would otherwise become part
        // of the escape.
        QCOMPARE(quoted.bytes(), QByteArray("qz_z&it\x92s \x94"
                                            "fine\x94&1\r\n"));
    }

    void record_lists()
    {
        WireLine line(u"qz_r");
        // A record list is written as its count, then each record wrapped in numbered braces with
        // fields joined by tildes, an empty field as a backtick.
        line.add_records({{"anna", "", "r5"}, {"bruno", "x", "r10"}}).add(7);
        QCOMPARE(line.text(), QStringLiteral("qz_r&2&{1}anna~`~r5{/1}{2}bruno~x~r10{/2}&7"));
        const QStringList f = split_fields(line.text());
        // read_records takes the count and the braced block and gives back one string per record.
        const QStringList records = read_records(f[1].toInt(), f[2]);
        QCOMPARE(split_fields(records[1], kRecordSeparators), (QStringList{"bruno", "x", "r10"}));
        // An empty list still fills both fields: a count of 0 and a backtick.
        QCOMPARE(WireLine(u"qz_r").add_records({}).text(), QStringLiteral("qz_r&0&`"));
    }

    // 5000 records must be spread over several lines, each below 65535 bytes, with each line's
    // count matching what it holds and its first record following on from the last line, so none
    // are lost or reordered.
    void long_record_lists_are_cut_into_lines()
    {
        QList<QStringList> records;
        for (int i = 0; i < 5000; ++i)
            records.append({QStringLiteral("player%1").arg(i), QStringLiteral("r25"), QStringLiteral("1234"),
                            QStringLiteral("5678")});
        const QList<WireLine> lines = record_lines(u"qz_broadcast_round_winners", records);
        QVERIFY(lines.size() > 1);
        int total = 0;
        for (const WireLine &l : lines) {
            QVERIFY(l.bytes().size() < 65535);
            const QStringList f = split_fields(l.text());
            const QStringList got = read_records(f[1].toInt(), f[2]);
            QCOMPARE(got.size(), f[1].toInt());
            QCOMPARE(split_fields(got.first(), kRecordSeparators).first(), QStringLiteral("player%1").arg(total));
            total += int(got.size());
        }
        QCOMPARE(total, 5000);
        // An empty list still gives one line.
        QCOMPARE(record_lines(u"qz_b", {}).size(), 1);
    }

    // Lower-case letters, digits, underscore and accented letters pass; 13 characters pass and 14
    // do not; capitals, the protocol's separators and characters the client cannot put in a file
    // name are refused.
    void player_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "anna" << true;
        QTest::newRow("digits and underscore") << "anna_77" << true;
        QTest::newRow("accent") << QString::fromUtf8("jos\u00e9") << true;
        QTest::newRow("13") << "abcdefghijklm" << true;
        QTest::newRow("14") << "abcdefghijklmn" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("capital") << "Anna" << false;
        for (const char *c : {"'", "\"", "&", "^", "`", "~", "{", "}", "<", ">", "/", "-", " "})
            QTest::newRow(c) << QStringLiteral("an%1na").arg(QLatin1String(c)) << false;
        // What the client could not use as the avatar file's name.
        for (const char *c : {":", "?", "*", "|", "\\", "\t"})
            QTest::newRow(c) << QStringLiteral("an%1na").arg(QLatin1String(c)) << false;
        // A name of only dots is refused, while a dot inside a name passes.
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("dots inside") << "a.b" << true;
    }
    void player_names()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(valid_player_name(name), ok);
    }

    // An address needs exactly one @, a dot after it and not at the end, and no blank or quote; a
    // long local part is refused even when the rest is well formed.
    void email_addresses_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "anna@mail.example" << true;
        QTest::newRow("no at") << "anna.mail.example" << false;
        QTest::newRow("two at") << "a@b@mail.example" << false;
        QTest::newRow("no dot") << "anna@mail" << false;
        QTest::newRow("dot last") << "anna@mail." << false;
        QTest::newRow("blank") << "an na@mail.example" << false;
        QTest::newRow("quote") << "o'neil@mail.example" << false;
        QTest::newRow("41 characters") << QStringLiteral("a").repeated(29) + "@mail.example" << false;
    }
    void email_addresses()
    {
        QFETCH(QString, email);
        QFETCH(bool, ok);
        QCOMPARE(valid_email(email), ok);
    }
};

QTEST_GUILESS_MAIN(TestServerWire)
#include "test_server_wire.moc"
