// The round timer's words and lamps, the count-downs and the flashes, tick by
// tick, without windows or real time.

#include "core/game/game_state.h"
#include "core/game/table_clock.h"

#include <QTest>

using namespace dk;

namespace {

// A game in round 5 of 300 whose rooms all run, joined in r25.
void running_game(GameState &g)
{
    for (RoomRecord &r : g.rooms)
        r.room_state = QStringLiteral("1");
    g.current_round = 5;
    g.rounds_per_game = 300;
    // Tests mark the player as not joined by setting joined_room to "`".
    g.joined_room = QStringLiteral("r25");
}

} // namespace

class TestTableClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row starts the round countdown at tag ms and runs one tick, then checks four texts and
    // the lamps. "(before)" means that text was left alone. A tick subtracts 250 ms before showing
    // seconds, so 12250 shows 12 and 3750, left at 3500, shows 4.
    void round_tick_words_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("round");
        QTest::addColumn<QString>("joined_state"); // "" for not joined
        QTest::addColumn<QString>("others");       // the other rooms' state
        QTest::addColumn<int>("bets_state");
        QTest::addColumn<int>("win_status");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("dashboard");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<int>("semaphore");

        // With bets open, none placed and more than 5 s left, the lamps are green.
        QTest::newRow("open") << 1 << 5 << "1" << "1" << 0 << 0 << 12250
                              << "Place Your Bets | Round 5 of 300 opened | Bets Closing in 12 seconds"
                              << "Round 5 of 300 opened" << "Place Your Bets | Round 5 of 300 opened"
                              << "Bets Closing in 12 seconds" << int(Semaphore::Green);
        // A round beyond rounds_per_game puts "Extended Game" at the front of the headline and at
        // the end of the top line.
        QTest::newRow("open, extended") << 1 << 301 << "1" << "1" << 0 << 0 << 12250
                                        << "Extended Game | Place Your Bets | Round 301 of 300 opened | Bets Closing in 12 seconds"
                                        << "Round 301 of 300 opened"
                                        << "Place Your Bets | Round 301 of 300 opened | Extended Game"
                                        << "Bets Closing in 12 seconds" << int(Semaphore::Green);
        // Confirmed bets put "Bets Accepted" in the top line, and here the lamps stay Off.
        QTest::newRow("open, confirmed") << 1 << 5 << "1" << "1" << 1 << 0 << 9250
                                         << "Place Your Bets | Round 5 of 300 opened | Bets Closing in 9 seconds"
                                         << "Round 5 of 300 opened" << "Bets Accepted | Round 5 of 300 opened"
                                         << "Bets Closing in 9 seconds" << int(Semaphore::Off);
        // At 5000 ms left with unconfirmed bets the lamps turn yellow.
        QTest::newRow("open, last five seconds") << 1 << 5 << "1" << "1" << 2 << 0 << 5250
                                                 << "Place Your Bets | Round 5 of 300 opened | Bets Closing in 5 seconds"
                                                 << "Round 5 of 300 opened" << "Place Your Bets | Round 5 of 300 opened"
                                                 << "Bets Closing in 5 seconds" << int(Semaphore::Yellow);
        // In phase 2 the lamps are red, and the top line shows You Win or You Lost by win status.
        QTest::newRow("closed, won") << 2 << 5 << "1" << "1" << 1 << 1 << 7250
                                     << "No More Bets | Round 5 of 300 closed | Next Round start in 7 seconds"
                                     << "Round 5 of 300 closed" << "You Win | Round 5 of 300 closed"
                                     << "Next Round start in 7 seconds" << int(Semaphore::Red);
        QTest::newRow("closed, lost, extended") << 2 << 302 << "1" << "1" << 1 << 2 << 7250
                                                << "Extended Game | No More Bets | Round 302 of 300 closed | Next Round start in 7 seconds"
                                                << "Round 302 of 300 closed" << "You Lost | Round 302 of 300 closed | Extended Game"
                                                << "Next Round start in 7 seconds" << int(Semaphore::Red);
        // With no result yet, the top line keeps its text.
        QTest::newRow("closed, confirmed, no result yet") << 2 << 5 << "1" << "1" << 1 << 0 << 7250
                                                          << "No More Bets | Round 5 of 300 closed | Next Round start in 7 seconds"
                                                          << "Round 5 of 300 closed" << "(before)"
                                                          << "Next Round start in 7 seconds" << int(Semaphore::Red);
        QTest::newRow("closed, no bets") << 2 << 5 << "1" << "1" << 0 << 0 << 3750
                                         << "No More Bets | Round 5 of 300 closed | Next Round start in 4 seconds"
                                         << "Round 5 of 300 closed" << "No More Bets | Round 5 of 300 closed"
                                         << "Next Round start in 4 seconds" << int(Semaphore::Red);
        // Round 300 of 300 with the joined room finished ("2") switches to the last-round texts
        // and leaves the dashboard as it was.
        QTest::newRow("last round") << 2 << 300 << "2" << "3" << 0 << 0 << 7250
                                    << "No More Bets | Round 300 of 300 closed | This Was The Last Round | THE GAME END in 7 seconds"
                                    << "(before)" << "No More Bets | Round 300 of 300 closed"
                                    << "This was The Last Round | The Game End in 7 seconds" << int(Semaphore::Red);
        // Not joined, or joined to a room still selling tickets: only the headline and dashboard
        // change, and the lamps stay Off.
        QTest::newRow("not joined") << 1 << 5 << "" << "1" << 0 << 0 << 12250
                                    << "Place Your Bets | Round 5 of 300 opened | Bets Closing in 12 seconds"
                                    << "Round 5 of 300 opened" << "(before)" << "(before)" << int(Semaphore::Off);
        QTest::newRow("joined, still selling tickets") << 1 << 5 << "0" << "1" << 0 << 0 << 12250
                                                       << "Place Your Bets | Round 5 of 300 opened | Bets Closing in 12 seconds"
                                                       << "Round 5 of 300 opened" << "(before)" << "(before)" << int(Semaphore::Off);
        // With bets closed, no room running and one selling tickets, nothing changes.
        QTest::newRow("closed, nothing running, tickets on sale") << 2 << 5 << "" << "0" << 0 << 0 << 7250
                                                                  << "(before)" << "(before)" << "(before)" << "(before)"
                                                                  << int(Semaphore::Off);
    }
    void round_tick_words()
    {
        QFETCH(int, phase);
        QFETCH(int, round);
        QFETCH(QString, joined_state);
        QFETCH(QString, others);
        QFETCH(int, bets_state);
        QFETCH(int, win_status);
        QFETCH(int, tag);
        QFETCH(QString, headline);
        QFETCH(QString, dashboard);
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        QFETCH(int, semaphore);
        GameState g;
        running_game(g);
        // Every room takes the "others" state first. Then r25 gets its own state, or the player is
        // marked as not joined with "`".
        for (RoomRecord &r : g.rooms)
            r.room_state = others;
        if (joined_state.isEmpty())
            g.joined_room = QStringLiteral("`");
        else
            g.room(R25).room_state = joined_state;
        g.current_round = round;
        g.round_phase = phase;
        g.round_win_status = win_status;
        // Seeds every text, so any text the tick leaves untouched can be recognised.
        g.headline = g.dashboard.round_info = g.table.round_info_top = g.table.round_info_bottom =
            QStringLiteral("(before)");
        g.table.round.start(tag);
        // apply_round_tick returns true only when the countdown ends, and none of these tags
        // reaches 0 in one tick.
        QVERIFY(!apply_round_tick(g, bets_state));
        QCOMPARE(g.headline, headline);
        QCOMPARE(g.dashboard.round_info, dashboard);
        QCOMPARE(g.table.round_info_top, top);
        QCOMPARE(g.table.round_info_bottom, bottom);
        QCOMPARE(int(g.table.semaphore), semaphore);
        // The round label shows the round number, lime while bets are open and red otherwise. The
        // timer text mirrors the dashboard's.
        QCOMPARE(g.round_label_text, QString::number(round));
        QCOMPARE(g.round_timer_text, g.dashboard.round_timer);
        QCOMPARE(g.round_label_colour,
                 phase == 1 ? RoundLabelColour::Lime : RoundLabelColour::Red);
    }

    void twenty_seconds_of_bets_go_green_then_flash_then_red()
    {
        GameState g;
        running_game(g);
        g.round_phase = 1;
        g.table.round.start(20000);
        QStringList seen; // the lamps after every 250 ms
        int flashing_since = -1; // the flash timer ticks 500 ms after it starts
        // The loop stands in for two timers: the round tick every 250 ms, and after flashing
        // begins, a flash on every second round tick (500 ms).
        for (int tick = 1; tick <= 80; ++tick) {
            apply_round_tick(g, 0);
            if (g.table.semaphore_flashing) {
                if (flashing_since < 0)
                    flashing_since = tick;
                else if ((tick - flashing_since) % 2 == 0)
                    apply_semaphore_flash(g.table);
            }
            seen << QString::number(int(g.table.semaphore));
        }
        // Green while the tag is above 5000 (ticks 1..59), yellow at the tick
        // showing 5 seconds, then yellow and black every 500 ms.
        QCOMPARE(seen.mid(0, 59), QStringList(59, QStringLiteral("1")));
        // Tick 60 (5000 ms left) turns yellow and starts flashing. Ticks 62 and 64 toggle to off
        // and back to yellow, so each state shows for two ticks.
        QCOMPARE(seen.mid(59, 6), (QStringList{"2", "2", "0", "0", "2", "2"}));
        QVERIFY(g.table.semaphore_flashing);
        // After 80 ticks the 20000 ms are used up and the countdown has stopped, while the
        // flashing flag is still set.
        QVERIFY(!g.table.round.running);
        QCOMPARE(g.round_timer_text, QString()); // the tag reached 0

        // Confirmed bets end the flashing and turn the lamps green.
        g.table.round.start(4000);
        apply_round_tick(g, 1);
        QVERIFY(!g.table.semaphore_flashing);
        QCOMPARE(g.table.semaphore, Semaphore::Green);

        // Bets close: red; without confirmed bets any flashing ends.
        g.table.semaphore_flashing = true;
        g.round_phase = 2;
        g.table.round.start(10000);
        apply_round_tick(g, 2);
        QCOMPARE(g.table.semaphore, Semaphore::Red);
        QVERIFY(!g.table.semaphore_flashing);
    }

    void the_timer_stops_below_one_and_shows_nothing_at_zero()
    {
        GameState g;
        running_game(g);
        g.round_phase = 1;
        g.table.round.start(500);
        // 500 ms leaves 250 after the first tick, which returns false. The second tick reaches 0,
        // returns true and clears the text.
        QVERIFY(!apply_round_tick(g, 0));
        QCOMPARE(g.round_timer_text, QStringLiteral("0")); // 250 ms shows 0 seconds
        QVERIFY(apply_round_tick(g, 0));
        QCOMPARE(g.round_timer_text, QString());
        QVERIFY(!g.table.round.running);
    }

    void countdowns_and_flashes()
    {
        Countdown c;
        // 750 ms takes three 250 ms ticks, and only the last returns true.
        c.start(750, 1);
        QVERIFY(!apply_countdown_tick(c));
        QVERIFY(!apply_countdown_tick(c));
        QVERIFY(apply_countdown_tick(c));
        QVERIFY(!c.running);
        Countdown zero;
        // A countdown started at zero ends on its first tick.
        zero.start(0, 0);
        QVERIFY(apply_countdown_tick(zero));

        // apply_semaphore_flash toggles between Off and Yellow and leaves any other lamp, such as
        // Red, as it is.
        TableModel t;
        t.semaphore = Semaphore::Off;
        apply_semaphore_flash(t);
        QCOMPARE(t.semaphore, Semaphore::Yellow);
        apply_semaphore_flash(t);
        QCOMPARE(t.semaphore, Semaphore::Off);
        t.semaphore = Semaphore::Red;
        apply_semaphore_flash(t);
        QCOMPARE(t.semaphore, Semaphore::Red);

        // set_semaphore keeps the flashing when setting Green but clears it when setting Off.
        t.semaphore_flashing = true;
        set_semaphore(t, Semaphore::Green);
        QVERIFY(t.semaphore_flashing);
        set_semaphore(t, Semaphore::Off);
        QVERIFY(!t.semaphore_flashing);

        // Each apply_win_flash call toggles win_labels_black.
        apply_win_flash(t);
        QVERIFY(t.win_labels_black);
        apply_win_flash(t);
        QVERIFY(!t.win_labels_black);
    }
};

QTEST_GUILESS_MAIN(TestTableClock)
#include "test_table_clock.moc"
