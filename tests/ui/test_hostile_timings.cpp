// Timing values the server sends become timer milliseconds. Whatever the
// number, the count-downs must start inside what a timer takes: no overflow,
// no negative time.

#include "game_session.h"

#include "core/net/server_numbers.h"
#include "ui/net/info_window.h"

#include <climits>

using namespace dk;
using namespace dk::test;

namespace {

// Selects the one timing field of the load line that carries the value under test. The other three
// keep ordinary values (20, 10, 5 and 60 seconds), so any clamp seen comes from that field alone.
enum class Field { BetSeconds, ResultSeconds, RoundSecondsLeft, PauseSeconds };

// The test clocks run a hundred times faster: a count-down may have ticked a
// few times between the line and the check.
bool started_at(const Countdown &c, int ms)
{
    // Accepts a tag from ms down to 25000 ms below it. The 100 × 250 allows for ticks already run
    // between the line and the check. Example: ms = 30000 accepts 5000 to 30000. The lower bound
    // is computed in 64 bits, so the subtraction cannot overflow int for any ms.
    return c.tag_ms <= ms && c.tag_ms >= qint64(ms) - 100 * 250;
}

} // namespace

// Lets Field be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Field)

class TestHostileTimings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seconds_become_timer_milliseconds_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("ms");
        QTest::newRow("zero") << qint64(0) << 0;
        QTest::newRow("twenty") << qint64(20) << 20000;
        // 2147483 s × 1000 = 2147483000, which still fits under INT_MAX (2147483647). It is the
        // largest whole second that converts exactly.
        QTest::newRow("last exact") << qint64(2147483) << 2147483000;
        // 2147484 s × 1000 = 2147484000 is past INT_MAX, so the conversion clamps to INT_MAX
        // instead of wrapping.
        QTest::newRow("first too big") << qint64(2147484) << INT_MAX;
        QTest::newRow("int max") << qint64(INT_MAX) << INT_MAX;
        QTest::newRow("int64 max") << std::numeric_limits<qint64>::max() << INT_MAX;
        // Every negative input, down to the smallest qint64, clamps to zero rather than giving a
        // negative timer.
        QTest::newRow("negative") << qint64(-1) << 0;
        QTest::newRow("int min") << qint64(INT_MIN) << 0;
        QTest::newRow("int64 min") << std::numeric_limits<qint64>::min() << 0;
    }
    void seconds_become_timer_milliseconds()
    {
        QFETCH(qint64, seconds);
        QFETCH(int, ms);
        QCOMPARE(timer_ms(seconds), ms);
    }

    void counts_saturate()
    {
        // Saturating addition holds at each end of int instead of wrapping; 41 + 1 shows that
        // ordinary sums pass through unchanged.
        QCOMPARE(saturating_add(INT_MAX, 1), INT_MAX);
        QCOMPARE(saturating_add(INT_MIN, -1), INT_MIN);
        QCOMPARE(saturating_add(41, 1), 42);
    }

    void hostile_values_per_field_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("tag_ms");
        const struct {
            const char *name;
            Field field;
        } fields[] = {{"bet", Field::BetSeconds},
                      {"result", Field::ResultSeconds},
                      {"left", Field::RoundSecondsLeft},
                      {"pause", Field::PauseSeconds}};
        for (const auto &f : fields) {
            // The pause keeps 20 seconds back for the table's auto-close.
            const int kept = f.field == Field::PauseSeconds ? 20000 : 0;
            // 2147484 s is the first value whose milliseconds pass INT_MAX. For the pause the
            // expected tag is INT_MAX − 20000 = 2147463647, and a 30 s pause gives 10000.
            QTest::addRow("%s 2147484", f.name) << f.field << 2147484 << INT_MAX - kept;
            QTest::addRow("%s int max", f.name) << f.field << INT_MAX << INT_MAX - kept;
            QTest::addRow("%s int min", f.name) << f.field << INT_MIN << 0;
            QTest::addRow("%s minus one", f.name) << f.field << -1 << 0;
            QTest::addRow("%s 30", f.name) << f.field << 30 << 30000 - kept;
        }
    }
    void hostile_values_per_field()
    {
        QFETCH(Field, field);
        QFETCH(int, value);
        QFETCH(int, tag_ms);
        GameSession s;
        QVERIFY(s.ok);
        LoadGameLine load;
        load.round = 1;
        // Only the seconds-left case is checked straight after the load, so the load itself must
        // start the round count-down from seconds_left in that phase.
        load.phase = field == Field::RoundSecondsLeft ? 2 : 1;
        load.bet_seconds = field == Field::BetSeconds ? value : 20;
        load.result_seconds = field == Field::ResultSeconds ? value : 10;
        load.seconds_left = field == Field::RoundSecondsLeft ? value : 5;
        load.pause_seconds = field == Field::PauseSeconds ? value : 60;
        QVERIFY(s.play(load.line()));
        const TableModel &t = s.game().table;
        switch (field) {
        case Field::BetSeconds:
            // Each case plays the line that starts its own count-down: a round start, a round
            // stop, or the forced exit that starts the table's auto-close.
            QVERIFY(s.play(QStringLiteral("qz_round_start&2")));
            // On failure the message prints the tag the count-down actually got.
            QVERIFY2(started_at(t.round, tag_ms), qPrintable(QString::number(t.round.tag_ms)));
            break;
        case Field::ResultSeconds:
            QVERIFY(s.play(QStringLiteral("qz_round_stop&2&17")));
            QVERIFY2(started_at(t.round, tag_ms), qPrintable(QString::number(t.round.tag_ms)));
            break;
        case Field::RoundSecondsLeft:
            QVERIFY2(started_at(t.round, tag_ms), qPrintable(QString::number(t.round.tag_ms)));
            break;
        case Field::PauseSeconds:
            QVERIFY(s.play(QStringLiteral("qz_force_all_players_exit_game&")));
            QVERIFY2(started_at(t.auto_close, tag_ms), qPrintable(QString::number(t.auto_close.tag_ms)));
            break;
        }
        // A tick of the clock counts down from there (the sanitizer build
        // would stop at a wrap).
        s.h.core().game_handlers->clock().round_tick();
        // After the tick, no report window may have opened.
        QVERIFY(!s.h.windows().info->isVisible());
    }
};

QTEST_MAIN(TestHostileTimings)
#include "test_hostile_timings.moc"
