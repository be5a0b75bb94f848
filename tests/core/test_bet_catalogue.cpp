/*
 * Checks the singleton bet catalogue: each bet's code equals its position, keys, display names and
 * stat keys are unique, and sampled rows match their expected texts. Further cases tie code ranges
 * to bet kinds and tie the numbers a bet covers to its key text and to the bets_covering index.
 * Others confirm exact key lookup, log names, number colours, default limits and a payout. Both
 * helpers work on key text alone, so the coverage checks depend on numbers in keys being wrapped
 * in underscores.
 */
#include "core/table/bet_catalogue.h"

#include <QSet>
#include <QTest>

using namespace dk;

namespace {

// Scans every catalogue bet and keeps the codes whose key contains needle. With needle "_1_", the
// enclosing underscores prevent matches inside 10, 11 or 21, yet keys such as 1st_column_1_4_...
// still match through their number list.
QSet<int> codes_whose_key_contains(const QString &needle)
{
    QSet<int> codes;
    for (const Bet &b : BetCatalogue::instance().bets()) {
        if (b.key.contains(needle))
            codes.insert(b.code);
    }
    return codes;
}

// Converts a Latin-1 C string to a key and looks it up; an unknown key yields -1 instead of an
// empty optional.
int code_of(const char *key)
{
    return BetCatalogue::instance().code_of_key(QString::fromLatin1(key)).value_or(-1);
}

} // namespace

class TestBetCatalogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Walks bets() checking that each code equals its position (0, 1, 2, ...) and that code_of_key
    // maps each key back to it. Each set then reaches kBetCount entries only if no key, display
    // name or stat key repeats.
    void codes_keys_and_names_are_unique()
    {
        QSet<QString> keys, names, stat_keys;
        int code = 0;
        for (const Bet &b : BetCatalogue::instance().bets()) {
            QCOMPARE(b.code, code++);
            keys.insert(b.key);
            names.insert(b.display_name);
            stat_keys.insert(b.stat_key);
            QCOMPARE(BetCatalogue::instance().code_of_key(b.key), std::optional<int>(b.code));
        }
        QCOMPARE(keys.size(), kBetCount);
        QCOMPARE(names.size(), kBetCount);
        QCOMPARE(stat_keys.size(), kBetCount);
    }

    // Rows are named by code. Inside bets use the key without its _bet word as stat key and title
    // their numbers joined by hyphens. Outside bets reuse the key as stat key and have a single
    // word or column or dozen title.
    void examples_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stat_key");
        QTest::addColumn<QString>("title");
        QTest::newRow("0") << 0 << "straight_up_0_" << "Straight Up: 0" << "straight_up_0_" << "0:";
        QTest::newRow("37") << 37 << "split_bet_0_1_" << "Split Bet: 0,1" << "split_0_1_" << "0-1:";
        QTest::newRow("40") << 40 << "split_bet_1_2_" << "Split Bet: 1,2" << "split_1_2_" << "1-2:";
        QTest::newRow("96") << 96 << "split_bet_35_36_" << "Split Bet: 35,36" << "split_35_36_" << "35-36:";
        QTest::newRow("97") << 97 << "corner_bet_1_2_4_5_" << "Corner Bet: 1,2,4,5" << "corner_1_2_4_5_" << "1-2-4-5:";
        QTest::newRow("118") << 118 << "corner_bet_32_33_35_36_" << "Corner Bet: 32,33,35,36" << "corner_32_33_35_36_" << "32-33-35-36:";
        QTest::newRow("119") << 119 << "street_bet_0_1_2_" << "Street Bet: 0,1,2" << "street_0_1_2_" << "0-1-2:";
        QTest::newRow("132") << 132 << "street_bet_34_35_36_" << "Street Bet: 34,35,36" << "street_34_35_36_" << "34-35-36:";
        QTest::newRow("133") << 133 << "line_bet_1_2_3_4_5_6_" << "Line Bet: 1,2,3,4,5,6" << "line_1_2_3_4_5_6_" << "1-2-3-4-5-6:";
        QTest::newRow("144") << 144 << "black_2_4_6_8_10_11_13_15_17_20_22_24_26_28_29_31_33_35_" << "Black Bet" << "black_2_4_6_8_10_11_13_15_17_20_22_24_26_28_29_31_33_35_" << "Black:";
        QTest::newRow("145") << 145 << "red_1_3_5_7_9_12_14_16_18_19_21_23_25_27_30_32_34_36_" << "Red Bet" << "red_1_3_5_7_9_12_14_16_18_19_21_23_25_27_30_32_34_36_" << "Red:";
        QTest::newRow("146") << 146 << "even_2_4_6_8_10_12_14_16_18_20_22_24_26_28_30_32_34_36_" << "Even Bet" << "even_2_4_6_8_10_12_14_16_18_20_22_24_26_28_30_32_34_36_" << "Even:";
        QTest::newRow("147") << 147 << "odd_1_3_5_7_9_11_13_15_17_19_21_23_25_27_29_31_33_35_" << "Odd Bet" << "odd_1_3_5_7_9_11_13_15_17_19_21_23_25_27_29_31_33_35_" << "Odd:";
        QTest::newRow("148") << 148 << "low_1_2_3_4_5_6_7_8_9_10_11_12_13_14_15_16_17_18_" << "Low Bet 1-18" << "low_1_2_3_4_5_6_7_8_9_10_11_12_13_14_15_16_17_18_" << "Low:";
        QTest::newRow("149") << 149 << "high_19_20_21_22_23_24_25_26_27_28_29_30_31_32_33_34_35_36_" << "High Bet 19-36" << "high_19_20_21_22_23_24_25_26_27_28_29_30_31_32_33_34_35_36_" << "High:";
        QTest::newRow("150") << 150 << "1st_column_1_4_7_10_13_16_19_22_25_28_31_34_" << "1st Column Bet" << "1st_column_1_4_7_10_13_16_19_22_25_28_31_34_" << "1st Column:";
        QTest::newRow("152") << 152 << "3rd_column_3_6_9_12_15_18_21_24_27_30_33_36_" << "3rd Column Bet" << "3rd_column_3_6_9_12_15_18_21_24_27_30_33_36_" << "3rd Column:";
        QTest::newRow("153") << 153 << "1st_dozen_1_2_3_4_5_6_7_8_9_10_11_12_" << "1st Dozen Bet" << "1st_dozen_1_2_3_4_5_6_7_8_9_10_11_12_" << "1st Dozen:";
        QTest::newRow("155") << 155 << "3rd_dozen_25_26_27_28_29_30_31_32_33_34_35_36_" << "3rd Dozen Bet" << "3rd_dozen_25_26_27_28_29_30_31_32_33_34_35_36_" << "3rd Dozen:";
        QTest::newRow("156") << 156 << "four_0_1_2_3_" << "Four Bet: 0,1,2,3" << "four_0_1_2_3_" << "Four:";
    }
    void examples()
    {
        QFETCH(int, code);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, stat_key);
        QFETCH(QString, title);
        const Bet &b = BetCatalogue::instance().bet(code);
        QCOMPARE(b.key, key);
        QCOMPARE(b.display_name, name);
        QCOMPARE(b.stat_key, stat_key);
        QCOMPARE(b.stat_title, title);
    }

    // Kinds follow contiguous code blocks: 37 straight ups (0-36), 60 splits (37-96), 22 corners
    // (97-118), 14 streets (119-132) and 11 lines (133-143), with 156 as the Four bet.
    void kinds_by_code_range()
    {
        const auto &bets = BetCatalogue::instance().bets();
        auto kind_of = [&](int c) { return bets[std::size_t(c)].kind; };
        for (int c = 0; c <= 36; ++c) QCOMPARE(kind_of(c), BetKind::StraightUp);
        for (int c = 37; c <= 96; ++c) QCOMPARE(kind_of(c), BetKind::Split);
        for (int c = 97; c <= 118; ++c) QCOMPARE(kind_of(c), BetKind::Corner);
        for (int c = 119; c <= 132; ++c) QCOMPARE(kind_of(c), BetKind::Street);
        for (int c = 133; c <= 143; ++c) QCOMPARE(kind_of(c), BetKind::Line);
        QCOMPARE(kind_of(156), BetKind::Four);
    }

    // Number 1 lies in eight inside bets found by key and in six outside bets given by code: Red
    // 145, Odd 147, Low 148, 1st Column 150, 1st Dozen 153 and Four 156. These fourteen must match
    // the key scan for "_1_" exactly.
    void one_is_covered_exactly_by()
    {
        const QSet<int> expected = {
            code_of("straight_up_1_"), code_of("split_bet_0_1_"), code_of("split_bet_1_2_"),
            code_of("split_bet_1_4_"), code_of("street_bet_0_1_2_"), code_of("street_bet_1_2_3_"),
            code_of("corner_bet_1_2_4_5_"), code_of("line_bet_1_2_3_4_5_6_"), 145, 147, 148, 150, 153, 156};
        QCOMPARE(codes_whose_key_contains(QStringLiteral("_1_")), expected);
        QVERIFY(!expected.contains(154)); // 2nd dozen
        QVERIFY(!expected.contains(152)); // 3rd column
    }

    // Zero lies in seven bets: straight up 0, the three splits at 37-39, the two streets at
    // 119-120 and Four at 156. No code from 144 to 155 covers it.
    void zero_is_covered_by_seven()
    {
        const QSet<int> expected = {0, 37, 38, 39, 119, 120, 156};
        QCOMPARE(codes_whose_key_contains(QStringLiteral("_0_")), expected);
    }

    // For every number from 0 to 36, the key-substring set, the bets_covering index and covers()
    // must agree. The count for 17 is pinned at 17 bets.
    void key_rule_equals_coverage()
    {
        const BetCatalogue &c = BetCatalogue::instance();
        for (int n = 0; n <= 36; ++n) {
            const QSet<int> by_key = codes_whose_key_contains(QStringLiteral("_%1_").arg(n));
            QSet<int> by_index(c.bets_covering(n).begin(), c.bets_covering(n).end());
            QCOMPARE(by_index, by_key);
            for (int code : by_key)
                QVERIFY(c.bet(code).covers(n));
        }
        QCOMPARE(c.bets_covering(17).size(), 17);
    }

    // Lookup is exact: a key without its trailing underscore, with a ck_ prefix or in upper case
    // all miss, and straight_up_1_ never resolves to straight_up_10_. Display names have their own
    // lookup.
    void lookup_is_exact()
    {
        QCOMPARE(code_of("straight_up_1_"), 1);
        QCOMPARE(code_of("straight_up_10_"), 10);
        QCOMPARE(BetCatalogue::instance().code_of_key(u"straight_up_1"), std::optional<int>());
        QCOMPARE(BetCatalogue::instance().code_of_key(u"ck_straight_up_1_"), std::optional<int>());
        QCOMPARE(BetCatalogue::instance().code_of_key(u"STRAIGHT_UP_1_"), std::optional<int>());
        QCOMPARE(BetCatalogue::instance().code_of_display_name(u"Red Bet"), std::optional<int>(145));
    }

    // Log names differ from display names in places. Split bet 94 starts lower-case, and outside
    // bets drop range suffixes, so Low Bet 1-18 logs as Low Bet. Codes 144 to 156 run Black, Red,
    // Even, Odd, Low, High, the three columns, the three dozens and Four.
    void log_names()
    {
        const BetCatalogue &c = BetCatalogue::instance();
        QCOMPARE(c.bet(94).log_name, QStringLiteral("split Bet: 33,36"));
        QCOMPARE(c.bet(94).display_name, QStringLiteral("Split Bet: 33,36"));
        QCOMPARE(c.bet(17).log_name, QStringLiteral("Straight Up: 17"));
        const QStringList outside = {"Black Bet", "Red Bet", "Even Bet", "Odd Bet", "Low Bet", "High Bet",
                                     "1st Column Bet", "2nd Column Bet", "3rd Column Bet",
                                     "1st Dozen Bet", "2nd Dozen Bet", "3rd Dozen Bet", "Four Bet"};
        for (int i = 0; i < outside.size(); ++i)
            QCOMPARE(c.bet(144 + i).log_name, outside[i]);
    }

    // 0 is green, 32 red and 17 black. The default limits cap a straight up at 25, a line at 150
    // and an odd bet at 500, a dozen needs at least 1, and a split pays 17.
    void colours_and_limits()
    {
        QCOMPARE(number_colour(0), NumberColour::Green);
        QCOMPARE(number_colour(32), NumberColour::Red);
        QCOMPARE(number_colour(17), NumberColour::Black);
        const BetLimits d = BetLimits::defaults();
        QCOMPARE(d.max(BetKind::StraightUp), 25);
        QCOMPARE(d.max(BetKind::Line), 150);
        QCOMPARE(d.max(BetKind::Odd), 500);
        QCOMPARE(d.min(BetKind::Dozen), 1);
        QCOMPARE(BetCatalogue::kind_info(BetKind::Split).payout, 17);
    }
};

QTEST_GUILESS_MAIN(TestBetCatalogue)
#include "test_bet_catalogue.moc"
