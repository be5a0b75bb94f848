/*
 * Tests bet parsing, the settling of bets against a landed number and the split of a room's ticket
 * sales, through parse_bets, bets_total, bets_text, settle_bets and split_room. Most tests come in
 * pairs: a _data function fills a table of named columns, one row per case, and Qt Test runs the
 * paired function once per row, which reads the columns back with QFETCH. Settlement is checked
 * against fixed amounts and against the payouts BetCatalogue lists for every code and number. The
 * sales split builds sold tickets and placings from a few numbers per row and checks that prizes,
 * system share and referral share add back up to sales.
 */
#include "core/table/bet_catalogue.h"
#include "server/game/prizes.h"
#include "server/game/settlement.h"

#include <QTest>

using namespace dk;
using namespace dk::srv;

class TestServerSettlement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the bet text, whether parsing must succeed, the sum of its amounts and the
    // text the server keeps after parsing; a refused row expects a total of 0 and an empty text,
    // which parses_bets never compares.
    void parses_bets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("read"); // the bets as the server keeps them
        // 5 on code 17 and 20 on code 145 make a total of 25, and the text comes back unchanged.
        QTest::newRow("example") << "<17>5</17><145>20</145>" << true << qint64(25) << "<17>5</17><145>20</145>";
        QTest::newRow("one") << "<0>1</0>" << true << qint64(1) << "<0>1</0>";
        // Code 156 is the highest one accepted; the row "code out of range" shows that 157 is
        // refused.
        QTest::newRow("last code") << "<156>3</156>" << true << qint64(3) << "<156>3</156>";
        QTest::newRow("empty") << "" << false << qint64(0) << "";
        QTest::newRow("code out of range") << "<157>5</157>" << false << qint64(0) << "";
        QTest::newRow("mismatched close") << "<17>5</18>" << false << qint64(0) << "";
        // Amounts must be whole numbers above zero: 0, -5 and 5.5 are all refused.
        QTest::newRow("zero amount") << "<17>0</17>" << false << qint64(0) << "";
        QTest::newRow("negative") << "<17>-5</17>" << false << qint64(0) << "";
        QTest::newRow("decimal") << "<17>5.5</17>" << false << qint64(0) << "";
        // Two chips on one spot are one bet of their sum, where the spot was
        // first named.
        QTest::newRow("same code twice") << "<17>5</17><17>5</17>" << true << qint64(10) << "<17>10</17>";
        // Code 3 appears twice around code 145: 20 + 25 = 45 stays at code 3's first place, ahead
        // of 145, and the total is 20 + 25 + 25 = 70.
        QTest::newRow("same code apart") << "<3>20</3><145>25</145><3>25</3>" << true << qint64(70)
                                         << "<3>45</3><145>25</145>";
        // Anything after the last closing tag, or a missing closing tag, makes the whole text
        // invalid.
        QTest::newRow("trailing text") << "<17>5</17>x" << false << qint64(0) << "";
        QTest::newRow("no close") << "<17>5" << false << qint64(0) << "";
        // An eleven-digit amount fails the whole parse rather than being cut down.
        QTest::newRow("huge") << "<17>99999999999</17>" << false << qint64(0) << "";
    }
    void parses_bets()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, total);
        QFETCH(QString, read);
        // parse_bets returns an optional result, so a refused text is told apart by has_value()
        // alone.
        const auto bets = parse_bets(text);
        QCOMPARE(bets.has_value(), ok);
        // The total and kept text are only read when parsing was meant to succeed, since there is
        // no value to dereference otherwise.
        if (ok) {
            QCOMPARE(bets_total(*bets), total);
            QCOMPARE(bets_text(*bets), read);
        }
    }

    // Ten on one bet of each kind against chosen landed numbers: a covering
    // bet returns stake plus payout, every other loses the stake.
    void settles_each_kind_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("number");
        QTest::addColumn<qint64>("returned");
        QTest::newRow("straight 17 hit") << 17 << 17 << qint64(360);
        QTest::newRow("straight 17 miss") << 17 << 18 << qint64(0);
        QTest::newRow("straight 0 hit") << 0 << 0 << qint64(360);
        QTest::newRow("split 1-2 hit") << 40 << 2 << qint64(180);
        QTest::newRow("split 1-2 miss") << 40 << 3 << qint64(0);
        QTest::newRow("corner 1-2-4-5 hit") << 97 << 5 << qint64(90);
        // Street code 119 covers 0, 1 and 2, so it pays when 0 lands.
        QTest::newRow("street 0-1-2 hit") << 119 << 0 << qint64(120);
        QTest::newRow("line 1-6 hit") << 133 << 6 << qint64(60);
        QTest::newRow("line 1-6 miss") << 133 << 7 << qint64(0);
        QTest::newRow("black hit") << 144 << 2 << qint64(20);
        // 0 is neither black nor even here: bets on those kinds return nothing when 0 lands.
        QTest::newRow("black on zero") << 144 << 0 << qint64(0);
        QTest::newRow("red hit") << 145 << 1 << qint64(20);
        QTest::newRow("even hit") << 146 << 36 << qint64(20);
        QTest::newRow("even on zero") << 146 << 0 << qint64(0);
        QTest::newRow("odd hit") << 147 << 35 << qint64(20);
        QTest::newRow("low hit") << 148 << 18 << qint64(20);
        QTest::newRow("high hit") << 149 << 19 << qint64(20);
        QTest::newRow("1st column hit") << 150 << 34 << qint64(30);
        QTest::newRow("2nd column hit") << 151 << 35 << qint64(30);
        QTest::newRow("3rd column hit") << 152 << 36 << qint64(30);
        QTest::newRow("3rd column miss") << 152 << 0 << qint64(0);
        QTest::newRow("1st dozen hit") << 153 << 12 << qint64(30);
        QTest::newRow("2nd dozen hit") << 154 << 13 << qint64(30);
        QTest::newRow("3rd dozen hit") << 155 << 25 << qint64(30);
        // Code 156 pays like a corner, 90 on 10, covers 0 and does not cover 4.
        QTest::newRow("four hit") << 156 << 0 << qint64(90);
        QTest::newRow("four miss") << 156 << 4 << qint64(0);
    }
    void settles_each_kind()
    {
        QFETCH(int, code);
        QFETCH(int, number);
        QFETCH(qint64, returned);
        // settle_bets takes (code, amount) pairs and the landed number and returns everything
        // handed back, stake included, for all the bets together.
        QCOMPARE(settle_bets({{code, 10}}, number), returned);
    }

    // Every bet of the catalogue against every number, with the payouts as
    // catalogued: exactly the covering bets pay, and a full table of one
    // token per bet returns the same on each number as the catalogue says.
    void settles_the_whole_table()
    {
        // The catalogue is one shared instance; its bets and kind payouts are the reference the
        // settlement must agree with.
        const BetCatalogue &cat = BetCatalogue::instance();
        QList<PlacedBet> all;
        // One token on every code from 0 up to kBetCount - 1 makes the full table.
        for (int code = 0; code < kBetCount; ++code)
            all.append({code, 1});
        for (int n = 0; n < kNumberCount; ++n) {
            qint64 expected = 0;
            for (const Bet &b : cat.bets()) {
                const qint64 one = settle_bets({{b.code, 1}}, n);
                // A covering bet returns its catalogued payout plus the one-token stake; any other
                // bet returns 0.
                const qint64 want = b.covers(n) ? BetCatalogue::kind_info(b.kind).payout + 1 : 0;
                QCOMPARE(one, want);
                expected += want;
            }
            // The full table must return exactly the sum of its bets settled one by one, so bets
            // placed together do not change one another's result.
            QCOMPARE(settle_bets(all, n), expected);
        }
    }

    // 5 on 17 when 17 lands returns 5 × 36 = 180 and the red bet returns nothing; when 1 lands, 20
    // on red returns 20 × 2 = 40.
    void several_bets_add_up()
    {
        // 5 on 17 and 20 on red, 17 lands (black): only the straight pays.
        QCOMPARE(settle_bets({{17, 5}, {145, 20}}, 17), qint64(180));
        // 1 lands (red): only red pays.
        QCOMPARE(settle_bets({{17, 5}, {145, 20}}, 1), qint64(40));
    }

    // Each row gives the number of tickets, the price of one, how many players placed, whether the
    // room is a dasher room, whether tickets carry a referrer, and the expected prizes, system
    // share and referral share.
    void splits_sales_data()
    {
        QTest::addColumn<int>("tickets");
        QTest::addColumn<int>("price");
        QTest::addColumn<int>("placed");
        QTest::addColumn<bool>("dasher");
        QTest::addColumn<bool>("referred");
        QTest::addColumn<QList<qint64>>("prizes");
        QTest::addColumn<qint64>("system");
        QTest::addColumn<qint64>("referrals");
        // 3 tickets of 5 tokens: sales 1500, pool 1200, referrals 3 x 50.
        QTest::newRow("keepers three") << 3 << 500 << 3 << false << true << QList<qint64>{600, 420, 180} << qint64(150)
                                       << qint64(150);
        // Without a referrer the 150 referral share joins the system's 150, making 300.
        QTest::newRow("keepers no referrer")
            << 3 << 500 << 3 << false << false << QList<qint64>{600, 420, 180} << qint64(300) << qint64(0);
        // With two placed, the third place's 180 joins the first: 600 + 180 = 780.
        QTest::newRow("keepers two left")
            << 3 << 500 << 2 << false << true << QList<qint64>{780, 420} << qint64(150) << qint64(150);
        // With nobody placed, the whole 1200 pool goes to the system with its own 150: 1350.
        QTest::newRow("nobody left") << 3 << 500 << 0 << false << true << QList<qint64>{} << qint64(1350)
                                     << qint64(150);
        // 4 tickets of 1000 sell 4000; the pool, 80% or 3200, goes whole to the single placed
        // player, and system and referrals take 400 each.
        QTest::newRow("dasher") << 4 << 1000 << 1 << true << true << QList<qint64>{3200} << qint64(400) << qint64(400);
        // 7 tickets of 25: sales 17500, pool 14000: 7000 / 4900 / 2100.
        QTest::newRow("keepers 25") << 7 << 2500 << 3 << false << true << QList<qint64>{7000, 4900, 2100}
                                    << qint64(1750) << qint64(1750);
        // Fun Room: 3 units, pool 2 units; no system or referral share.
        QTest::newRow("fun room") << 3 << 1 << 3 << false << true << QList<qint64>{2, 0, 0} << qint64(0) << qint64(0);
    }
    // Runs once per row of splits_sales_data and checks the split against the row's prizes, shares
    // and balance.
    void splits_sales()
    {
        QFETCH(int, tickets);
        QFETCH(int, price);
        QFETCH(int, placed);
        QFETCH(bool, dasher);
        QFETCH(bool, referred);
        QFETCH(QList<qint64>, prizes);
        QFETCH(qint64, system);
        QFETCH(qint64, referrals);
        QList<SoldTicket> sold;
        for (int i = 0; i < tickets; ++i)
            sold.append({i + 1, 100 + i, referred ? 1 : 0, price});
        QList<Placed> places;
        // The first placing gets 7 in its second field and the others 0.
        for (int i = 0; i < placed; ++i)
            places.append({100 + i, i == 0 ? 7 : 0});
        // A price of 1 stands for the fun room, matching the last row of the table.
        const bool fun = price == 1;
        const RoomPayout out = split_room(sold, places, PrizeSplit{}, dasher, fun);
        QList<qint64> got;
        qint64 paid = 0;
        for (const PrizeShare &p : out.prizes) {
            got.append(p.prize);
            // Each prize is split between a player part and a lover part that must add up to the
            // prize exactly.
            QCOMPARE(p.player_part + p.lover_part, p.prize);
            paid += p.prize;
        }
        QCOMPARE(got, prizes);
        QCOMPARE(out.system, system);
        QCOMPARE(out.referrals, referrals);
        // Outside the fun room every unit of sales must land somewhere: for "keepers three", 1200
        // in prizes + 150 + 150 = 1500.
        if (!fun)
            QCOMPARE(paid + out.system + out.referrals, out.sales); // nothing lost, nothing made
        // Integer division puts any odd unit on the player's side: a prize of 7 gives the lover 3
        // and the player 4.
        if (!out.prizes.isEmpty() && out.prizes[0].prize > 0) {
            // The lover of place 1 takes half, the odd unit stays with the player.
            QCOMPARE(out.prizes[0].lover_part, out.prizes[0].prize / 2);
        }
    }
};

// Builds a main function that runs this test object without a GUI application.
QTEST_GUILESS_MAIN(TestServerSettlement)
#include "test_server_settlement.moc"
