// The widget-free rules of betting: reading other players' bets, their log
// line, the statistics counts and the amount dialog's kind and chip rules.

#include "core/table/bet_entry.h"
#include "core/table/players_bets.h"
#include "core/table/stat_labels.h"

#include <QTest>

using namespace dk;

namespace {

// "17=5,145=20" -> amounts
BetAmounts amounts_of(const QString &spec)
{
    // BetAmounts{} zero-fills every slot, so codes absent from the spec compare as 0 and an empty
    // spec gives all zeros. Each pair sets the slot indexed by its code.
    BetAmounts a{};
    for (const QString &pair : spec.split(u',', Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(u'=');
        a[std::size_t(kv[0].toInt())] = kv[1].toLongLong();
    }
    return a;
}

} // namespace

class TestBetRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows cover what the parser accepts. A backtick means no bets, the first tag pair for a
    // code wins, and <1> is never confused with <10>. A tag with a leading zero or an unknown code
    // such as 157 is skipped while the rest still parse. A non-numeric, empty or negative amount,
    // a missing or misplaced closing tag, or a value past 64 bits makes the whole text invalid,
    // while 9000000000 shows that amounts beyond 32 bits are kept.
    void bet_amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two bets") << "<17>5</17><145>20</145>" << true << "17=5,145=20";
        QTest::newRow("none") << "`" << true << "";
        QTest::newRow("code 0 and 156") << "<0>1</0><156>7</156>" << true << "0=1,156=7";
        QTest::newRow("1 is not 10") << "<10>3</10><1>4</1>" << true << "1=4,10=3";
        QTest::newRow("first tags win") << "<5>2</5><5>9</5>" << true << "5=2";
        QTest::newRow("leading zero is no tag") << "<05>2</05>" << true << "";
        QTest::newRow("unknown code ignored") << "<157>2</157><3>1</3>" << true << "3=1";
        QTest::newRow("big amount") << "<1>9000000000</1>" << true << "1=9000000000";
        QTest::newRow("not a number") << "<17>5x</17>" << false << "";
        QTest::newRow("empty amount") << "<17></17>" << false << "";
        QTest::newRow("no closing tag") << "<17>5" << false << "";
        QTest::newRow("closing tag first") << "</17><17>5" << false << "";
        QTest::newRow("negative") << "<17>-5</17>" << false << "";
        QTest::newRow("beyond 64 bits") << "<17>99999999999999999999</17>" << false << "";
    }
    // A valid parse must equal the whole amounts array, so any stray nonzero slot fails the row.
    void bet_amounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, expected);
        const auto parsed = parse_bet_amounts(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QVERIFY(*parsed == amounts_of(expected));
    }

    // total_of sums all slots and returns no value once the sum passes the qint64 maximum. max + 1
    // is refused, while max + 0 comes back unchanged.
    void totals_that_overflow_are_refused()
    {
        BetAmounts a{};
        a[0] = std::numeric_limits<qint64>::max();
        a[1] = 1;
        QVERIFY(!total_of(a));
        a[1] = 0;
        QCOMPARE(total_of(a), std::optional<qint64>(std::numeric_limits<qint64>::max()));
    }

    // The player name is single-quoted with embedded quotes doubled, so o'neil becomes 'o''neil'.
    // Each nonzero bet appears as its log name, an arrow and the amount, separated by "; " in
    // ascending code order (94, 148, 156). The total printed is the one passed in, and with no
    // bets only the total remains.
    void log_line()
    {
        QCOMPARE(players_bets_log_line(u"anna", amounts_of("17=5,145=20"), 25),
                 QStringLiteral("'anna' placed bets: Straight Up: 17->5; Red Bet->20; Total Bets: 25"));
        QCOMPARE(players_bets_log_line(u"o'neil", amounts_of("94=3,148=1,156=2"), 6),
                 QStringLiteral("'o''neil' placed bets: split Bet: 33,36->3; Low Bet->1; Four Bet->2; Total Bets: 6"));
        QCOMPARE(players_bets_log_line(u"bob", BetAmounts{}, 0), QStringLiteral("'bob' placed bets: Total Bets: 0"));
    }

    // A record has four tilde-separated fields: player, room tag, bet tags and a stamp, and
    // leading blanks on each field are ignored. The stamp must be strictly above the floor passed
    // in (100.0), so 100 and 99.9 are Stale. A non-number stamp, fewer fields, empty text, an
    // unknown room tag such as r7 or an unparsable amount make the record Malformed. The expected
    // total sums the amounts: 5 + 20 = 25.
    void records_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<int>("room");
        QTest::addColumn<qint64>("total");
        const int use = int(RecordVerdict::Use), stale = int(RecordVerdict::Stale), bad = int(RecordVerdict::Malformed);
        QTest::newRow("good") << "anna~r5~<17>5</17><145>20</145>~100.5" << use << 1 << qint64(25);
        QTest::newRow("leading blanks") << " anna~ r100~ <1>2</1>~ 101" << use << 4 << qint64(2);
        QTest::newRow("stamp at floor") << "anna~r5~<17>5</17>~100" << stale << -1 << qint64(0);
        QTest::newRow("stamp below floor") << "anna~r5~<17>5</17>~99.9" << stale << -1 << qint64(0);
        QTest::newRow("stamp not a number") << "anna~r5~<17>5</17>~x" << bad << -1 << qint64(0);
        QTest::newRow("three fields") << "anna~r5~<17>5</17>" << bad << -1 << qint64(0);
        QTest::newRow("empty") << "" << bad << -1 << qint64(0);
        QTest::newRow("unknown room") << "anna~r7~<17>5</17>~101" << bad << -1 << qint64(0);
        QTest::newRow("bad amount") << "anna~r5~<17>five</17>~101" << bad << -1 << qint64(0);
    }
    // The fields of r are compared only for Use, the one verdict the table gives values for.
    void records()
    {
        QFETCH(QString, record);
        QFETCH(int, verdict);
        QFETCH(int, room);
        QFETCH(qint64, total);
        PlayerBetsRecord r;
        QCOMPARE(int(read_player_bets_record(record, 100.0, r)), verdict);
        if (verdict == int(RecordVerdict::Use)) {
            QCOMPARE(r.player, QStringLiteral("anna"));
            QCOMPARE(r.room, room);
            QCOMPARE(r.total, total);
        }
    }

    // Counting 0 twice and 32 once raises every bet that covers each number. Straight up 0, split
    // 0-1, street 0-2-3 and Four each reach 2, while Red, straight up 32 and street 31-32-33 reach
    // 1 and straight up 1 stays at 0.
    void statistics_for_0_0_32()
    {
        StatCounts counts;
        QVERIFY(counts.count(u"0"));
        QVERIFY(counts.count(u"0"));
        QVERIFY(counts.count(u"32"));
        // Finds a label by its title across all groups and returns -1 when none matches, so a
        // mistyped title fails the comparison instead of passing silently.
        auto by_title = [&](const QString &title) {
            for (const StatGroup &g : stat_groups()) {
                for (const StatLabelSpec &s : g.labels) {
                    if (s.title == title)
                        return counts.at(s.code);
                }
            }
            return -1;
        };
        QCOMPARE(by_title("0:"), 2);
        QCOMPARE(by_title("0-1:"), 2);
        QCOMPARE(by_title("0-2-3:"), 2);
        QCOMPARE(by_title("Four:"), 2);
        QCOMPARE(by_title("Red:"), 1);
        QCOMPARE(by_title("32:"), 1);
        QCOMPARE(by_title("31-32-33:"), 1);
        QCOMPARE(by_title("1:"), 0);
    }

    // Only canonical decimals from 0 to 36 are accepted. 37, a leading zero, a sign, a leading
    // blank, the backtick marker and empty text are all rejected.
    void landed_numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("36") << "36" << 36;
        QTest::newRow("37") << "37" << -1;
        QTest::newRow("07") << "07" << -1;
        QTest::newRow("-1") << "-1" << -1;
        QTest::newRow("empty marker") << "`" << -1;
        QTest::newRow("blank") << " 5" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    // count reports whether it accepted the text. A refused text must leave every count at zero,
    // while an accepted one raises at least one.
    void landed_numbers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(landed_number_value(text).value_or(-1), value);
        StatCounts counts;
        QCOMPARE(counts.count(text), value >= 0);
        int total = 0;
        for (int c : counts.all())
            total += c;
        QCOMPARE(total > 0, value >= 0);
    }

    // The labels across all groups must reach kBetCount distinct codes, so each bet has a label
    // somewhere. The headings come in a fixed order starting with streets, and the first label's
    // name is its stat key with re_ before it.
    void stat_groups_hold_every_bet_once()
    {
        QSet<int> codes;
        QStringList headings;
        for (const StatGroup &g : stat_groups()) {
            headings << g.heading;
            for (const StatLabelSpec &s : g.labels)
                codes.insert(s.code);
        }
        QCOMPARE(codes.size(), kBetCount);
        QCOMPARE(headings, QStringList({"Street Bets:", "Straight Up Bets:", "Line Bets:", "Split Bets:",
                                        "Corner Bets:", "Other Bets:"}));
        QCOMPARE(stat_groups()[0].labels[0].name, QStringLiteral("re_street_0_1_2_"));
        // stat_caption appends a space and the count to the title.
        QCOMPARE(stat_caption(QStringLiteral("Red:"), 0), QStringLiteral("Red: 0"));
    }

    // Captions match regardless of surrounding blanks and letter case. A caption naming no known
    // kind gives no value, which the test records as -1.
    void entry_kinds_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("kind");
        QTest::newRow("straight") << " Straight Up: 17 " << int(BetKind::StraightUp);
        QTest::newRow("split") << " Split Bet: 33,36 " << int(BetKind::Split);
        QTest::newRow("street") << " Street Bet: 0,1,2 " << int(BetKind::Street);
        QTest::newRow("corner") << " Corner Bet: 1,2,4,5 " << int(BetKind::Corner);
        QTest::newRow("four") << " Four Bet: 0,1,2,3 " << int(BetKind::Four);
        QTest::newRow("line") << " Line Bet: 1,2,3,4,5,6 " << int(BetKind::Line);
        QTest::newRow("column") << " 1st Column Bet " << int(BetKind::Column);
        QTest::newRow("dozen") << " 3rd Dozen Bet " << int(BetKind::Dozen);
        QTest::newRow("low") << " Low Bet 1-18 " << int(BetKind::Low);
        QTest::newRow("high") << " High Bet 19-36 " << int(BetKind::High);
        QTest::newRow("red") << " Red Bet " << int(BetKind::Red);
        QTest::newRow("black") << " Black Bet " << int(BetKind::Black);
        QTest::newRow("even") << " Even Bet " << int(BetKind::Even);
        QTest::newRow("odd") << " Odd Bet " << int(BetKind::Odd);
        QTest::newRow("any case") << " RED BET " << int(BetKind::Red);
        QTest::newRow("nothing") << " Lucky Bet " << -1;
    }
    void entry_kinds()
    {
        QFETCH(QString, caption);
        QFETCH(int, kind);
        const auto k = kind_of_entry_caption(caption);
        QCOMPARE(k ? int(*k) : -1, kind);
    }

    // add_chip adds a chip to the amount and clamps at the int maximum 2147483647. So 0 + 25 + 25
    // + 1 = 51, while 2147483600 + 500 = 2147484100 is held at 2147483647, and adding to the
    // maximum leaves it unchanged.
    void chips_add_and_stop_at_the_largest_amount()
    {
        QCOMPARE(add_chip(add_chip(add_chip(0, 25), 25), 1), 51);
        QCOMPARE(add_chip(2147483600, 500), 2147483647);
        QCOMPARE(add_chip(2147483647, 1), 2147483647);
    }
};

QTEST_GUILESS_MAIN(TestBetRules)
#include "test_bet_rules.moc"
