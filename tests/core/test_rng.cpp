/*
 * Runs generate_numbers and Rng against fixed expectations: the first numbers of two seeded
 * sequences and their comma-joined text, the per-code counts of a generator that stays at zero,
 * totals over groups of codes, and wraparound of negative parameters as 32-bit values.
 */
#include "core/rng/rng.h"

#include <QTest>

using namespace dk;

class TestRng : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void published_sequences_data()
    {
        QTest::addColumn<int>("seed");
        QTest::addColumn<QList<int>>("first");
        QTest::newRow("seed 1000") << 1000 << QList<int>{11, 7, 24, 15, 29, 3, 12, 13, 12, 22};
        QTest::newRow("seed 0") << 0 << QList<int>{1, 23, 0, 32, 12};
    }
    void published_sequences()
    {
        QFETCH(int, seed);
        QFETCH(QList<int>, first);
        const RngRun run = generate_numbers(214013, 2531011, seed, 1000);
        QCOMPARE(run.numbers.mid(0, first.size()), first);
        QCOMPARE(run.numbers.size(), 1000);
        const QString text = run.list_text();
        QVERIFY(text.startsWith(seed == 1000 ? "11,7,24,15,29,3,12,13,12,22," : "1,23,0,32,12,"));
        QVERIFY(!text.endsWith(u','));
        // 1000 numbers joined by commas give exactly 999 commas, with none at the end.
        QCOMPARE(text.count(u','), 999);
    }

    void identity_generator_gives_zeros()
    {
        // A multiplier of 1 and an increment of 0 leave a zero state at zero, so every one of the
        // 1000 numbers is 0.
        const RngRun run = generate_numbers(1, 0, 0, 1000);
        QVERIFY(std::all_of(run.numbers.begin(), run.numbers.end(), [](int n) { return n == 0; }));
        int at_thousand = 0;
        for (int code = 0; code < kBetCount; ++code) {
            if (run.counts[std::size_t(code)] == 1000)
                ++at_thousand;
            else
                QCOMPARE(run.counts[std::size_t(code)], 0);
        }
        // The number 0 is counted under seven codes, each reaching 1000, and every other code
        // stays at 0.
        QCOMPARE(at_thousand, 7);
    }

    void group_totals()
    {
        const RngRun run = generate_numbers(214013, 2531011, 1000, 1000);
        int straight = 0;
        // Each drawn number adds to exactly one of codes 0 to 36, so these counts add up to the
        // 1000 draws.
        for (int c = 0; c <= 36; ++c)
            straight += run.counts[std::size_t(c)];
        QCOMPARE(straight, 1000);
        // Each of these code groups, together with code 0, adds up to the 1000 draws, so every
        // draw is counted in exactly one of them.
        QCOMPARE(run.counts[144] + run.counts[145] + run.counts[0], 1000);
        QCOMPARE(run.counts[150] + run.counts[151] + run.counts[152] + run.counts[0], 1000);
        QCOMPARE(run.counts[146] + run.counts[147] + run.counts[0], 1000);
    }

    void arithmetic_wraps_modulo_two_to_the_32()
    {
        // Negative parameters are their 32-bit two's complement.
        const RngRun a = generate_numbers(-1, -1, -1, 5);
        // Here -1 passed as an int and 0xFFFFFFFF passed as unsigned must give the same five
        // numbers.
        Rng b(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
        for (int n : a.numbers)
            QCOMPARE(n, b.next());
    }
};

QTEST_GUILESS_MAIN(TestRng)
#include "test_rng.moc"
