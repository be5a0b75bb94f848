// The table window's frame: leaving with and without the question, closing by
// itself when a game is canceled or the server orders everyone out, the
// flashes, and the main window's button for a minimised table.

#include "game_session.h"

#include "ui/table/bets_panel.h"
#include "ui/table/board_panel.h"

#include <QApplication>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

using namespace dk;
using namespace dk::test;

namespace {

// A client joined in r5 while the room sells tickets.
void join_r5_in_ticket_sales(GameSession &s, int pause_seconds = 60)
{
    // All five rooms start in state "0". The pause length can be chosen, and the betting time is
    // long enough that no check in these tests outlasts it.
    LoadGameLine load;
    load.states = {"0", "0", "0", "0", "0"};
    load.pause_seconds = pause_seconds;
    load.bet_seconds = 600; // bets stay open through the checks
    QVERIFY(s.play(load.line()));
    // The room is set on the client's state before the join answer is played, because that answer
    // carries only the entry ("E5") and a figure, not a room name.
    s.game().joined_room = QStringLiteral("r5");
    QVERIFY(s.play(QStringLiteral("qz_join_game_responce&0&E5&95")));
    QVERIFY(s.table().isVisible());
    // A fresh join shows the table on its "before_game" page.
    QCOMPARE(s.table().ntbk_roulette->currentWidget()->objectName(), QStringLiteral("before_game"));
}

} // namespace

class TestTableWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With no game joined, closing the table asks nothing, so the desktop log stays empty, and no
    // exit request goes to the server.
    void closing_without_a_game_sends_nothing()
    {
        GameSession s;
        QVERIFY(s.ok);
        QVERIFY(s.play(LoadGameLine().line()));
        s.table().show();
        s.table().close();
        QVERIFY(!s.table().isVisible());
        QVERIFY(s.h.desktop.log.isEmpty());
        QVERIFY(s.h.server.requests_starting_with(QStringLiteral("qz_exit_game&")).isEmpty());
    }

    void closing_during_a_game_asks_first()
    {
        GameSession s;
        QVERIFY(s.ok);
        join_r5_in_ticket_sales(s);
        QSignalSpy leaving(&s.game(), &GameState::leaving_game);
        Tf_main *main = s.h.windows().main;
        main->set_tool_visible(main->tbtn_activate_roulette_table, true);

        // The first queued answer declines the question, so the table stays open and no leaving
        // signal fires.
        s.h.desktop.answers.enqueue(false);
        s.table().close();
        QVERIFY(s.table().isVisible());
        QCOMPARE(leaving.size(), 0);

        // The second answer accepts. Both questions are recorded, which is why two identical
        // confirm texts are expected.
        s.h.desktop.answers.enqueue(true);
        s.table().close();
        QVERIFY(!s.table().isVisible());
        QCOMPARE(s.h.desktop.texts(QStringLiteral("confirm")),
                 QStringList(2, QStringLiteral("Are you sure you want to exit the game?")));
        // The exit request carries only the entry, followed by the field separator.
        QCOMPARE(s.h.server.wait_for_request(QStringLiteral("qz_exit_game&")), QStringLiteral("qz_exit_game&E5^"));
        QCOMPARE(leaving.size(), 1);
        // Leaving hides the main window's button for bringing the table back.
        QVERIFY(!main->tool_visible(main->tbtn_activate_roulette_table));
        // Joined until the server answers; a refusal keeps it so.
        QVERIFY(s.game().has_joined());
        // Code 1 is a refusal and leaves the client joined; code 0 ends the membership and sets
        // the deposits to 100.
        QVERIFY(s.play(QStringLiteral("qz_exit_game_responce&1&95")));
        QVERIFY(s.game().has_joined());
        QVERIFY(s.play(QStringLiteral("qz_exit_game_responce&0&100")));
        QVERIFY(!s.game().has_joined());
        QCOMPARE(s.h.core().session.deposits_balance, 100.0);
    }

    // Only the third state differs from the others; the third place is r5's place in the rooms'
    // wire order, and the table answers as to a canceled game by starting its 30-second
    // auto-close.
    void a_canceled_game_closes_the_table_by_itself()
    {
        GameSession s;
        QVERIFY(s.ok);
        join_r5_in_ticket_sales(s);
        Tf_roulette &t = s.table();
        QVERIFY(s.play(start_game_line({"1", "3", "1", "1", "1"})));
        QCOMPARE(t.lbl_round_info_top->text(), QStringLiteral("No Game"));
        QCOMPARE(t.lbl_round_info_bottom->text(), QStringLiteral("You cam quit the roulette table now."));
        QCOMPARE(t.ntbk_roulette->currentWidget()->objectName(), QStringLiteral("auto_close"));
        QCOMPARE(t.lbl_auto_close_roulette_table_info->text(), QStringLiteral("Auto Close Roulette Table Started"));
        // The label counts the seconds left while the bar counts the seconds gone, both starting
        // from a maximum of 30.
        QCOMPARE(t.lbl_auto_close_roulette_table_seconds->text(), QStringLiteral("30"));
        QCOMPARE(t.auto_close_roulette_table_progress_bar->maximum(), 30);
        QCOMPARE(t.auto_close_roulette_table_progress_bar->value(), 0);
        QCOMPARE(s.tab(R5).info->page(), QStringLiteral("no_game"));
        QVERIFY(s.tab(R5).pnl_players_balance->isHidden());
        QVERIFY(s.log(R5).contains(QStringLiteral("has been canceled.")));

        // Halfway: the seconds and the bar follow the count-down.
        QTRY_VERIFY(t.lbl_auto_close_roulette_table_seconds->text().toInt() <= 15);
        // With at most 15 of the 30 seconds left, the bar must already show at least 15.
        QVERIFY(t.auto_close_roulette_table_progress_bar->value() >= 15);
        // When the count-down ends, the exit request goes out and the table closes without any
        // question.
        QCOMPARE(s.h.server.wait_for_request(QStringLiteral("qz_exit_game&")), QStringLiteral("qz_exit_game&E5^"));
        QVERIFY(!t.isVisible());
        QVERIFY(s.h.desktop.texts(QStringLiteral("confirm")).isEmpty());
    }

    // A forced exit keeps twenty seconds back from the pause. With a 20-second pause nothing is
    // left, so the count-down starts at 0 and the table leaves at once.
    void a_forced_exit_with_twenty_seconds_of_pause_closes_at_once()
    {
        GameSession s;
        QVERIFY(s.ok);
        join_r5_in_ticket_sales(s, 20);
        QVERIFY(s.play(QStringLiteral("qz_force_all_players_exit_game&")));
        Tf_roulette &t = s.table();
        QCOMPARE(t.lbl_auto_close_roulette_table_seconds->text(), QStringLiteral("0"));
        QCOMPARE(t.auto_close_roulette_table_progress_bar->maximum(), 0);
        QVERIFY(s.game().exit_without_confirmation);
        QCOMPARE(s.h.server.wait_for_request(QStringLiteral("qz_exit_game&")), QStringLiteral("qz_exit_game&E5^"));
        QVERIFY(!t.isVisible());
        QVERIFY(s.h.desktop.texts(QStringLiteral("confirm")).isEmpty());

        // A longer pause leaves twenty seconds short of it.
        GameSession later;
        QVERIFY(later.ok);
        join_r5_in_ticket_sales(later, 95);
        QVERIFY(later.play(QStringLiteral("qz_force_all_players_exit_game&")));
        // A pause of 95 seconds leaves 95 - 20 = 75 seconds, held as 75000 ms.
        QCOMPARE(later.game().table.auto_close.tag_ms, 75000);
        QCOMPARE(later.table().lbl_auto_close_roulette_table_seconds->text(), QStringLiteral("75"));
    }

    // An earlier forced exit set exit_without_confirmation; a new join must clear it, so that
    // closing the table asks again.
    void a_new_join_asks_again_after_an_earlier_auto_close()
    {
        GameSession s;
        QVERIFY(s.ok);
        join_r5_in_ticket_sales(s);
        QVERIFY(s.play(QStringLiteral("qz_force_all_players_exit_game&")));
        QVERIFY(!s.h.server.wait_for_request(QStringLiteral("qz_exit_game&")).isEmpty());
        // The exit answer and a before-game line bring the client back to a state where it can
        // join another room.
        QVERIFY(s.play({QStringLiteral("qz_exit_game_responce&0&100"), BeforeGameLine().line()}));
        s.game().joined_room = QStringLiteral("r10");
        QVERIFY(s.play(QStringLiteral("qz_join_game_responce&0&E6&90")));
        QVERIFY(!s.game().exit_without_confirmation);
        s.h.desktop.answers.enqueue(false);
        s.table().close();
        QVERIFY(s.table().isVisible());
        QCOMPARE(s.h.desktop.texts(QStringLiteral("confirm")).size(), 1);
    }

    // Drives one game through its rounds and checks the board's enabled state, the semaphore
    // colours, the flashing timers and the win display.
    void rounds_drive_the_board_the_flashes_and_the_lamps()
    {
        GameSession s;
        QVERIFY(s.ok);
        join_r5_in_ticket_sales(s);
        Tf_roulette &t = s.table();
        QVERIFY(t.before_game_timer->isActive());
        QVERIFY(s.play({start_game_line({"1", "1", "1", "1", "1"}), QStringLiteral("qz_round_start&1")}));
        QCOMPARE(t.ntbk_roulette->currentWidget()->objectName(), QStringLiteral("game"));
        QVERIFY(t.pnl_roulette_table->isEnabled());
        QTRY_COMPARE(t.semaphore_colour(), QStringLiteral("lime"));
        // The last five seconds flash; confirmed bets end the flashing. The
        // ticks are driven by hand here: five seconds pass too fast at test speed.
        TableClock &clock = s.h.core().game_handlers->clock();
        // The round's time is set to 5250 ms and one tick is driven by hand; the checks below show
        // the flash is running after that single tick.
        s.game().table.round.start(5250);
        clock.round_tick();
        QVERIFY(t.semaphore_flash_timer->isActive());
        QCOMPARE(t.semaphore_colour(), QStringLiteral("yellow"));
        // Each flash tick switches the semaphore between yellow and black.
        clock.semaphore_flash_tick();
        QCOMPARE(t.semaphore_colour(), QStringLiteral("black"));
        // bets_state 1 marks the bets as confirmed; the next tick stops the flash and shows lime
        // again.
        s.h.core().bets.bets_state = 1;
        clock.round_tick();
        QVERIFY(!t.semaphore_flash_timer->isActive());
        QCOMPARE(t.semaphore_colour(), QStringLiteral("lime"));
        QVERIFY(t.lbl_round_info_top->text().startsWith(QStringLiteral("Bets Accepted | Round 1 of 300 opened")));
        // A confirmation closes the board until the next phase; the clock's
        // re-renders leave it so.
        t.pnl_roulette_table->setEnabled(false);
        // The board is disabled and the bet commands hidden by hand, as a confirmation would leave
        // them; the following tick must not undo either.
        t.page_game->pnl_bets_commands->hide();
        clock.round_tick();
        QVERIFY(!t.pnl_roulette_table->isEnabled());
        QVERIFY(t.page_game->pnl_bets_commands->isHidden());

        // The round stops on 5, and the winners broadcast credits anna with 70, for a balance of
        // 2070.
        QVERIFY(s.play({QStringLiteral("qz_round_stop&1&5"),
                        broadcast(QStringLiteral("qz_broadcast_round_winners"), {win_record("anna", "r5", 70, 2070)})}));
        QVERIFY(t.last_landed_number_flash_timer->isActive());
        QVERIFY(t.you_win_flash_timer->isActive());
        // The win labels blink: the test waits until they turn black, then until they stop being
        // black.
        QTRY_VERIFY(s.game().table.win_labels_black);
        QTRY_VERIFY(!s.game().table.win_labels_black);
        QCOMPARE(t.lbl_winnings->property("tag").toLongLong(), 70);
        QCOMPARE(t.lbl_my_balance_r->text(), QStringLiteral("anna - 2070"));

        // The next round stops both flashes and shows the winnings in white.
        s.h.core().bets.bets_state = 0;
        // bets_state was reset just before this, so the new round opens the board again and shows
        // the bet commands.
        QVERIFY(s.play(QStringLiteral("qz_round_start&2")));
        QVERIFY(t.pnl_roulette_table->isEnabled());
        QVERIFY(!t.page_game->pnl_bets_commands->isHidden());
        QVERIFY(!t.last_landed_number_flash_timer->isActive());
        QVERIFY(!t.you_win_flash_timer->isActive());
        QCOMPARE(t.lbl_winnings->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(t.lbl_winning_status->text(), QStringLiteral("You Win"));
        // The after-round winners line changes the status from "You Win" to "Last Win" and keeps
        // the amount shown.
        QVERIFY(s.play(QStringLiteral("qz_after_round_winners&1")));
        QCOMPARE(t.lbl_winning_status->text(), QStringLiteral("Last Win"));
        QCOMPARE(t.lbl_winnings->text(), QStringLiteral("70"));
    }

    // Minimising the table shows the main window's button for it, and clicking that button
    // restores the table and hides the button again.
    void a_minimised_table_is_brought_back_from_the_main_window()
    {
        GameSession s;
        QVERIFY(s.ok);
        join_r5_in_ticket_sales(s);
        Tf_main *main = s.h.windows().main;
        Tf_roulette &t = s.table();
        // Minimising hands the focus to another window.
        t.showMinimized();
        main->show();
        QApplication::setActiveWindow(main);
        QApplication::processEvents();
        QVERIFY(t.isMinimized() && !t.isActiveWindow());
        // follow_window_state is called by hand after the window state has changed, and only then
        // is the button's visibility checked.
        t.follow_window_state();
        QVERIFY(main->tool_visible(main->tbtn_activate_roulette_table));
        // The click restores the table from its minimised state.
        main->tbtn_activate_roulette_table->click();
        QVERIFY(!t.isMinimized());
        QVERIFY(t.isVisible());
        QApplication::setActiveWindow(&t);
        QApplication::processEvents();
        t.follow_window_state();
        QVERIFY(!main->tool_visible(main->tbtn_activate_roulette_table));
    }
};

QTEST_MAIN(TestTableWindow)
#include "test_table_window.moc"
