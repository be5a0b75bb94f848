// The administrator's window: the statistics tab and its timer, and the
// fifty virtual players driven by scripted game lines.

#include "game_session.h"

#include "core/admin/admin_handlers.h"
#include "ui/admin/admin_module.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using namespace dk;
using namespace dk::test;

namespace {

// A logged-in administrator's client with the game data loaded.
struct AdminSession : GameSession {
    // Sets the admin flag first and only then plays the load line, whose five states are all "2";
    // loaded keeps whether that line was played, and every test here checks it together with ok
    // before doing anything else.
    AdminSession()
    {
        h.core().session.is_admin = true;
        LoadGameLine load;
        load.states = {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"),
                       QStringLiteral("2")};
        loaded = play(load.line());
    }
    // Reaches the virtual players through the core's admin handlers; tests read their records and
    // timers there and replace draw_bet_code there.
    VirtualPlayers &players() { return h.core().admin_handlers->virtual_players; }
    Tf_admin_module &window() { return *h.windows().admin; }
    // Logs the fifty in: activation, then the server's answers.
    bool activate()
    {
        // Checking the box is what starts activation; the scripted login answers are played only
        // afterwards, in the order the players were created.
        window().ckb_virtual_players->setChecked(true);
        QStringList answers;
        // Answer k gives login name 2k-1, player id 500+k and player name virtual_ followed by the
        // login, so k = 2 yields "3", "502" and "virtual_3", the values the activation test reads
        // at index 1.
        for (int k = 1; k <= 50; ++k) {
            const QString n = QString::number(2 * k - 1);
            answers << QStringLiteral("qz_virtual_user_login_responce&%1&%2&virtual_%1").arg(n).arg(500 + k);
        }
        return play(answers);
    }
    // Returns what the scripted server received whose text begins with command; the tests take its
    // first and last entries as the first and the fiftieth player's request.
    QStringList requests(const QString &command) { return h.server.requests_starting_with(command); }
    // Brings the fifty into a running Fun Room game whose rounds open bets
    // for bet_seconds.
    bool play_into_a_game(int bet_seconds)
    {
        // Plays a before-game line with the given bet window, waits up to 5 s for the players to
        // count as in game, then seats them; the && chain stops at the first failing step and
        // returns false.
        BeforeGameLine before;
        before.bet_seconds = bet_seconds;
        return play(before.line()) && QTest::qWaitFor([this] { return players().in_game(); }, 5000) && seat_and_start();
    }
    // After their joins: the seats, the players list and the game's start.
    bool seat_and_start()
    {
        QStringList seats;
        QList<QStringList> listed;
        for (int k = 1; k <= 50; ++k) {
            // Seat answer k maps player id 500+k to game entry 7000+k, so player 501 gets 7001,
            // the entry that leads the first bet and exit requests; the listed record gives each
            // name 2000-k, which is 1999 for the first player and shows up in its bet request.
            seats << QStringLiteral("qz_virtual_join_game_responce&%1&%2").arg(500 + k).arg(7000 + k);
            listed << player_record(QStringLiteral("virtual_%1").arg(2 * k - 1), QStringLiteral("r0"), 2000 - k);
        }
        // The three lines are played in this order, each only if the one before succeeded; the
        // start line has "1" as its first state and "3" for the rest.
        return play(seats) && play(broadcast(QStringLiteral("qz_broadcast_game_players"), listed)) &&
               play(start_game_line({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("3"),
                                     QStringLiteral("3"), QStringLiteral("3")}));
    }

    // Whether the constructor's load line was played.
    bool loaded = false;
};

} // namespace

class TestAdminModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statistics_refresh_while_their_tab_is_shown()
    {
        AdminSession s;
        QVERIFY(s.ok && s.loaded);
        Tf_admin_module &w = s.window();
        QVERIFY(!w.srs_timer->isActive());
        // Selecting the virtual players tab before show lets the test see that showing the window
        // brings the statistics tab to the front and starts its timer, which was off until then.
        w.pgc_admin->setCurrentWidget(w.ts_virtual_players);
        w.show();
        QCOMPARE(w.pgc_admin->currentWidget(), w.ts_srs);
        QVERIFY(w.srs_timer->isActive());
        // 5 s from the game data, on the tests' hundredfold clock.
        QCOMPARE(w.srs_timer->interval(), 50);
        // Before any response the module table already has 34 rows and the status bar shows "?"
        // for the load.
        QCOMPARE(w.dbg_srs1->model()->rowCount(), 34);
        QCOMPARE(w.dbg_srs2->model()->index(25, 1).data().toString(), QStringLiteral("_BroadCast_Change_Lover"));
        QCOMPARE(w.sb_srs->panel(3), QStringLiteral("System Load (%): ?"));
        // The timer's first tick sends the statistics request within 2 s.
        QVERIFY(!s.h.server.wait_for_request(QStringLiteral("qz_get_srs_data&"), 2000).isEmpty());

        // The response has three fields for each of 60 ids, with "125" in the third only for id 8,
        // then a start time, a current time and a last figure; id 8 is row 7 of the zero-based
        // table.
        QStringList fields{QStringLiteral("qz_get_srs_data_responce")};
        for (int id = 1; id <= 60; ++id)
            fields << QStringLiteral("2") << QStringLiteral("62.5") << (id == 8 ? QStringLiteral("125") : QStringLiteral("0"));
        fields << QStringLiteral("08:00:00") << QStringLiteral("08:00:01") << QStringLiteral("125");
        QVERIFY(s.play(fields.join(u'&')));
        QCOMPARE(w.dbg_srs1->model()->index(7, 5).data().toString(), QStringLiteral("12.5"));
        QCOMPARE(w.sb_srs->panel(0), QStringLiteral("Start: 08:00:00"));
        // The session length is the gap between the two times in the response: 08:00:01 minus
        // 08:00:00 gives 1.
        QCOMPARE(w.sb_srs->panel(2), QStringLiteral("Session Length (Sec): 1"));
        QCOMPARE(w.sb_srs->panel(3), QStringLiteral("System Load (%): 12"));

        // Leaving the tab stops the timer and coming back restarts it, so statistics requests go
        // out only while their tab is current.
        w.pgc_admin->setCurrentWidget(w.ts_virtual_players);
        QVERIFY(!w.srs_timer->isActive());
        w.pgc_admin->setCurrentWidget(w.ts_srs);
        QVERIFY(w.srs_timer->isActive());
        // Showing the tab rebuilds the module table without figures.
        QCOMPARE(w.dbg_srs1->model()->index(7, 5).data().toString(), QString());
        // Closing the window stops the timer too, even with the statistics tab current.
        w.close();
        QVERIFY(!w.srs_timer->isActive());
    }

    void activation_logs_in_the_fifty_and_answers_fill_the_table()
    {
        AdminSession s;
        QVERIFY(s.ok && s.loaded);
        QVERIFY(s.activate());
        // QTRY waits until all 50 login requests have reached the server before the list is read.
        QTRY_COMPARE(s.requests(QStringLiteral("qz_user_login&")).size(), 50);
        const QStringList logins = s.requests(QStringLiteral("qz_user_login&"));
        // The fixed password "v" as its digest, the fixed machine identifiers.
        QCOMPARE(logins.first(),
                 QStringLiteral("qz_user_login&1^9E3669D19B675BD57058FD4664205D2A^VIRTUAL^VIRTUALPLAYERS^0^"));
        // The fiftieth login name is 2 × 50 - 1 = 99.
        QVERIFY(logins.last().startsWith(QStringLiteral("qz_user_login&99^")));
        // The records keep the order of the answers: index k holds login name 2k+1.
        for (int k = 0; k < 50; ++k)
            QCOMPARE(s.players().players()[std::size_t(k)].login_name, QString::number(2 * k + 1));
        QCOMPARE(s.players().players()[1].player_id, QStringLiteral("502"));
        QCOMPARE(s.players().players()[1].player_name, QStringLiteral("virtual_3"));
        QCOMPARE(s.window().log_virtual_players->toPlainText(),
                 QStringLiteral("Activating Virtual Players.\nInitiate Virtual Players Array.\nVirtual Players Array "
                                "Done.\nInitiate Virtual Players Login.\nVirtual Players Login Done.\nVirtual Players "
                                "Activation Done."));

        // Answers for login names and players this client does not run.
        QVERIFY(s.play({QStringLiteral("qz_virtual_user_login_responce&2&900&intruder"),
                        QStringLiteral("qz_virtual_join_game_responce&900&77"),
                        QStringLiteral("qz_virtual_join_game_responce&501&4001")}));
        // The answer for login name "2", which no player has, adds nobody: no record takes id 900.
        for (const VirtualPlayer &p : s.players().players())
            QVERIFY(p.player_id != u"900");
        // The join for 501 lands on the first record only, and the one for the unknown id 900
        // touches none.
        QCOMPARE(s.players().players()[0].game_entry_id, QStringLiteral("4001"));
        QCOMPARE(s.players().players()[1].game_entry_id, QString());
    }

    void no_joins_when_the_fun_room_is_not_selling_tickets()
    {
        AdminSession s;
        QVERIFY(s.ok && s.loaded);
        QVERIFY(s.activate());
        BeforeGameLine before;
        // With R0's state set to "3" the test expects no join timer and a still enabled checkbox;
        // the 100 ms wait gives any stray join request time to arrive.
        before.states[R0] = QStringLiteral("3");
        QVERIFY(s.play(before.line()));
        QVERIFY(!s.players().join_timer.isActive());
        QVERIFY(s.window().ckb_virtual_players->isEnabled());
        QTest::qWait(100);
        QVERIFY(s.requests(QStringLiteral("qz_join_game&")).isEmpty());
    }

    void they_join_bet_each_round_and_leave_after_the_game()
    {
        AdminSession s;
        QVERIFY(s.ok && s.loaded);
        QVERIFY(s.activate());
        int draws = 0;
        // The stub alternates 155 and 0, starting with 155; the first bet request carries both
        // codes, 155 first.
        s.players().draw_bet_code = [&draws] { return draws++ % 2 == 0 ? 155 : 0; };

        // A default before-game line starts the join timer and disables the checkbox, so
        // activation cannot be switched while players join.
        QVERIFY(s.play(BeforeGameLine{}.line()));
        QVERIFY(s.players().join_timer.isActive());
        QVERIFY(!s.window().ckb_virtual_players->isEnabled());
        // A round that starts while they still join brings no bets.
        QVERIFY(s.play(QStringLiteral("qz_round_start&1")));
        QVERIFY(!s.players().bet_timer.isActive());

        // Every join names room r0 and the player's id; the first is player 501.
        QTRY_COMPARE(s.requests(QStringLiteral("qz_join_game&")).size(), 50);
        QCOMPARE(s.requests(QStringLiteral("qz_join_game&")).first(), QStringLiteral("qz_join_game&r0^501^0^"));
        QTRY_VERIFY(s.players().in_game());
        // The join timer stops once the players count as in game, and seating and the start
        // re-enable the checkbox.
        QVERIFY(!s.players().join_timer.isActive());
        QVERIFY(s.seat_and_start());
        QVERIFY(s.window().ckb_virtual_players->isEnabled());

        // Now a round start does start the bet timer, which stops by itself after the fiftieth
        // bet.
        QVERIFY(s.play(QStringLiteral("qz_round_start&1")));
        QVERIFY(s.players().bet_timer.isActive());
        QTRY_COMPARE(s.requests(QStringLiteral("qz_process_player_bets&")).size(), 50);
        QVERIFY(!s.players().bet_timer.isActive());
        QCOMPARE(s.requests(QStringLiteral("qz_process_player_bets&")).first(),
                 QStringLiteral("qz_process_player_bets&virtual_1^7001^1^1999^<155>20</155><0>25</0>^0^"));

        // The after-game line takes them out of the game at once, and each sends an exit with its
        // entry id, 7001 for the first.
        QVERIFY(s.play(QStringLiteral("qz_after_game&1&0&0&17")));
        QVERIFY(!s.players().in_game());
        QTRY_COMPARE(s.requests(QStringLiteral("qz_exit_game&")).size(), 50);
        const QStringList exits = s.requests(QStringLiteral("qz_exit_game&"));
        QCOMPARE(exits.first(), QStringLiteral("qz_exit_game&7001^"));

        // Deactivation: out of the game already, so logouts only.
        s.window().ckb_virtual_players->setChecked(false);
        QTRY_COMPARE(s.requests(QStringLiteral("qz_user_logout&")).size(), 50);
        // Still 50: players already out of the game send no second exit on deactivation.
        QCOMPARE(s.requests(QStringLiteral("qz_exit_game&")).size(), 50);
        const QStringList logouts = s.requests(QStringLiteral("qz_user_logout&"));
        // The last logout carries the fiftieth player's id, 500 + 50.
        QCOMPARE(logouts.last(), QStringLiteral("qz_user_logout&550^"));
        QVERIFY(s.window().log_virtual_players->toPlainText().endsWith(
            QStringLiteral("Deactivating Virtual Players.\nInitiate Virtual Players Exit Game.\nVirtual Players Exit "
                           "Game Done.\nInitiate Virtual Players Logout.\nVirtual Players Logout Done.\nVirtual "
                           "Players Deactivation Done.")));
    }

    // However long the server opens bets, the fifty bets go out within the
    // first three quarters of the window, never more than 700 ms apart.
    void their_bets_fit_in_the_bet_window_data()
    {
        // The rows fit a spacing of 15 ms per second of bet window, capped at 700 ms: 2 s gives
        // 30, 46 s gives 690, 60 s would give 900 and is held at 700, and 0, an unknown window,
        // takes the cap.
        QTest::addColumn<int>("bet_seconds");
        QTest::addColumn<int>("spacing_ms");
        QTest::newRow("2 s") << 2 << 30;
        QTest::newRow("the server's default 20 s") << 20 << 300;
        QTest::newRow("46 s") << 46 << 690;
        QTest::newRow("60 s") << 60 << 700;
        QTest::newRow("not known") << 0 << 700;
    }
    void their_bets_fit_in_the_bet_window()
    {
        QFETCH(int, bet_seconds);
        QFETCH(int, spacing_ms);
        // The spacing function is checked directly before the same spacing is looked for on the
        // live bet timer.
        QCOMPARE(virtual_bet_spacing_ms(bet_seconds), spacing_ms);

        AdminSession s;
        QVERIFY(s.ok && s.loaded);
        QVERIFY(s.activate());
        QVERIFY(s.play_into_a_game(bet_seconds));
        // Clears earlier requests so only this round's bets are counted.
        s.h.server.clear_requests();
        QVERIFY(s.play(QStringLiteral("qz_round_start&1")));
        QVERIFY(s.players().bet_timer.isActive());
        // One bet a tick, the fiftieth at tick 50: on the test's clock each
        // tick stands for spacing_ms.
        QCOMPARE(s.players().bet_timer.interval(), s.h.core().settings.interval(spacing_ms));
        // Fifty bets at spacing_ms must fit in three quarters of the window; at 46 s it is exact,
        // 50 × 690 = 34500 = 46 × 750. An unknown window has no bound to check.
        if (bet_seconds > 0)
            QVERIFY(VirtualPlayers::kCount * spacing_ms <= bet_seconds * 750);
        QTRY_COMPARE(s.requests(QStringLiteral("qz_process_player_bets&")).size(), 50);
        QVERIFY(!s.players().bet_timer.isActive());
        // A short extra wait shows that no fifty-first bet follows the timer's stop.
        QTest::qWait(30);
        QCOMPARE(s.requests(QStringLiteral("qz_process_player_bets&")).size(), 50);
    }
};

QTEST_MAIN(TestAdminModule)
#include "test_admin_module.moc"
