// Whole games as the server plays them, with the real lobby, table and
// dashboard: announced, joined, started, rounds with stops and winners, ended
// in Keepers or Dasher Mode, over with the logs saved and the earnings asked.

#include "game_session.h"

#include "core/game/game_texts.h"
#include "core/net/code_page.h"
#include "core/table/bet_texts.h"
#include "ui/game/my_dashboard.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/game/number_history.h"
#include "ui/table/board_panel.h"
#include "ui/table/bets_panel.h"

#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

using namespace dk;
using namespace dk::test;

namespace {

// Each room's state as load and start lines carry it, one value per room. This mix of 2 and 3 is
// what the first test treats as every room over or canceled. kAllRunning is what the start lines
// send once a game runs.
const std::array<QString, kRoomCount> kAllOver = {"2", "3", "2", "2", "3"};
const std::array<QString, kRoomCount> kAllSelling = {"0", "0", "0", "0", "0"};
const std::array<QString, kRoomCount> kAllRunning = {"1", "1", "1", "1", "1"};

// Names the page a stacked widget currently shows, so the tests compare pages by object name
// rather than by index.
QString page_of(QStackedWidget *notebook)
{
    return notebook->currentWidget()->objectName();
}

// The player clicks a room's join button and confirms.
void click_join(GameSession &s, int room, bool confirm = true)
{
    // Opens the entry confirmation dialog, which must be showing before either of its buttons is
    // pressed.
    s.tab(room).btn_join_game->click();
    Tf_game_entry_confirmation *dialog = s.h.windows().game_entry_confirmation;
    QVERIFY(dialog->isVisible());
    (confirm ? dialog->btn_continue_with_the_game : dialog->btn_cancel)->click();
    // Either button closes the dialog, so a dialog still visible here means the click did not
    // reach it.
    QVERIFY(!dialog->isVisible());
}

} // namespace

// Each private slot is one Qt Test case, run in declaration order by QTEST_MAIN. Each case builds
// its own GameSession, so no state carries from one case to the next.
class TestGameFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one Fun Room game through every phase the client shows: the load after a game,
    // ticket sales, the join, other players' joins, the start, one round with winners, the Keepers
    // Mode end, and the after-game step that saves the log and asks for earnings.
    void a_fun_room_game_from_announcement_to_earnings()
    {
        GameSession s;
        // A session that failed to set up is rejected before any widget is touched.
        QVERIFY(s.ok);
        GameState &g = s.game();
        // Gives the player the one Fun Room credit the confirmed join below needs.
        s.h.core().session.fun_room_credit = 1;

        // The client comes in after a game: every room over or canceled.
        LoadGameLine load;
        load.states = kAllOver;
        // A 60-second pause is what the panel then shows as a next start of 10:01:00.
        load.pause_seconds = 60;
        QVERIFY(s.play(load.line()));
        QCOMPARE(s.rooms().pnl_game_info->text(), QStringLiteral("Next Game will start at: 10:01:00"));
        QCOMPARE(s.h.sound.events.last(), QStringLiteral("play after_game.wav"));

        // Ticket sales.
        BeforeGameLine before;
        before.rounds = 2;
        before.bet_seconds = 600; // the round's bets stay open through the checks
        QVERIFY(s.play(before.line()));
        QCOMPARE(s.rooms().pnl_game_info->text(), QStringLiteral("Game Announcement: A new game will start at: 11:00:00"));
        // The room log starts afresh with the announcement of game G101.
        QCOMPARE(s.log(R0), announcement_text(QStringLiteral("G101"), QStringLiteral("11:00:00")));
        // The room log keeps CRLF line ends, while the tab's plain-text view holds bare LF, so the
        // log is converted before the two are compared.
        QCOMPARE(s.tab(R0).game_log->toPlainText(), s.log(R0).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Only the last three sound events are checked, and in this order: a beep, a stop of
        // whatever was playing, then the before-game sound.
        QCOMPARE(s.h.sound.events.mid(s.h.sound.events.size() - 3),
                 (QStringList{"beep", "stop", "play before_game.wav"}));
        QCOMPARE(s.h.windows().main->sb_main->panel(4), QStringLiteral("Start Game: 11:00:00"));
        QCOMPARE(s.h.windows().my_dashboard->lbl_game_info->text(), QStringLiteral("Ticket Sales"));
        QVERIFY(!s.tab(R0).btn_join_game->isHidden());
        // The twin panel of room R0 switches to the ticket sales page together with the tab.
        QCOMPARE(page_of(s.rooms().twins[R0]->ntbk_game_info), QStringLiteral("ticket_sales"));

        // The player joins the Fun Room.
        click_join(s, R0);
        // The confirmed join sends one request naming room r0 and ending with the separator ^.
        QCOMPARE(s.h.server.wait_for_request(QStringLiteral("qz_join_game&")), QStringLiteral("qz_join_game&r0^8812^1^"));
        // Other rooms' join buttons hide as soon as the request is sent, before the server
        // answers.
        QVERIFY(s.tab(R5).btn_join_game->isHidden());
        // The answer's fields are a result of 0, the entry id E77 and a deposits text of 150.5.
        // The checks below read the last two back from the game state and the session.
        QVERIFY(s.play(QStringLiteral("qz_join_game_responce&0&E77&150.5")));
        Tf_roulette &t = s.table();
        QVERIFY(t.isVisible());
        QCOMPARE(t.windowTitle(), QStringLiteral("Dasher-Keepers Roulette | Keepers Mode: 2000 | Dasher Mode: 5000 | Rounds: 2"));
        // The table opens on its before-game page with the count-down, not on the game page.
        QCOMPARE(page_of(t.ntbk_roulette), QStringLiteral("before_game"));
        // The count-down runs to the game's start, 120 s after the server's
        // time of the load; the test's fast clocks (the server clock and the
        // count-down itself) may already have taken a few steps off it.
        const int total = t.before_game_progress_bar->maximum();
        QVERIFY2(total > 110 && total <= 120, qPrintable(QString::number(total)));
        QVERIFY(t.lbl_before_game_seconds->text().toInt() > 105);
        QVERIFY(t.lbl_before_game_seconds->text().toInt() <= total);
        QCOMPARE(t.lbl_round_info_top->text(), QStringLiteral("Dasher-Keepers Roulette"));
        QCOMPARE(t.lbl_round_info_bottom->text(), QStringLiteral("Keepers Mode: 2000 | Dasher Mode: 5000 | Rounds: 2"));
        // The betting table stays disabled until a round opens.
        QVERIFY(!t.pnl_roulette_table->isEnabled());
        QCOMPARE(s.label(QStringLiteral("lbl_room_name_r")), QStringLiteral("Fun Room"));
        QCOMPARE(t.lbl_balance->text(), QStringLiteral("2000"));
        QCOMPARE(t.lbl_my_balance_r->text(), QStringLiteral("anna - 2000"));
        QCOMPARE(g.my_entry_id, QStringLiteral("E77"));
        QCOMPARE(s.h.core().session.deposits_text, QStringLiteral("150.5"));
        // The account button stays disabled for as long as the player is in a game.
        QVERIFY(!s.h.windows().main->tbtn_my_account->isEnabled());
        QVERIFY(t.before_game_timer->isActive());
        // Polls until the count-down timer has ticked at least once, which proves it runs and does
        // not just show a value.
        QTRY_VERIFY(t.lbl_before_game_seconds->text() != QStringLiteral("120"));

        // Everybody's joins, the player's own among them.
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_join_game_events"),
                                 {join_record("bob", "r0", "amy"), join_record("anna", "r0"), join_record("cy", "r0")})));
        QCOMPARE(g.room(R0).players->size(), 3);
        QCOMPARE(g.room(R0).room_tickets, 3);
        QCOMPARE(s.rooms().pgc_rooms->tabText(R0), QStringLiteral("Fun Room - 3"));
        QCOMPARE(s.label(QStringLiteral("lbl_tickets_r0")), QStringLiteral("3"));
        QCOMPARE(s.label(QStringLiteral("lbl_winners_r0")), QStringLiteral("2.4 units"));
        QCOMPARE(s.label(QStringLiteral("lbl_referrals_r0_txt")), QStringLiteral("Rererrals: 10%"));
        // The last record, cy, fills every last-joiner label: the room's, its twin's and the
        // table's.
        QCOMPARE(s.label(QStringLiteral("lbl_last_join_player_balance_r0")), QStringLiteral("cy - 2000"));
        QCOMPARE(s.label(QStringLiteral("lbl_last_join_player_balance_r0_")), QStringLiteral("cy - 2000"));
        QCOMPARE(s.label(QStringLiteral("lbl_last_join_player_balance_r")), QStringLiteral("cy - 2000"));
        QCOMPARE(s.h.windows().main->sb_main->panel(1), QStringLiteral("Fun Players: 3"));
        QVERIFY(s.log(R0).endsWith(join_event_text("cy", "`", "ref")));

        // The game starts.
        QVERIFY(s.play(start_game_line(kAllRunning)));
        QCOMPARE(page_of(s.tab(R0).info->ntbk_game_info), QStringLiteral("keepers"));
        QCOMPARE(page_of(t.ntbk_roulette), QStringLiteral("game"));
        // All balances are 2000. The expected order is cy first, bob second and anna third, so the
        // player's rank is 3, with bob and his lover amy above and nobody below, shown as "-".
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp1_r0")), QStringLiteral("cy - 2000"));
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp3_r0")), QStringLiteral("anna - 2000"));
        QCOMPARE(t.lbl_my_rank->text(), QStringLiteral("3"));
        QCOMPARE(s.label(QStringLiteral("lbl_top_neighbor_balance_r")), QStringLiteral("bob - 2000"));
        QCOMPARE(s.label(QStringLiteral("lbl_top_neighbor_lover_r")), QStringLiteral("amy"));
        QCOMPARE(s.label(QStringLiteral("lbl_bottom_neighbor_balance_r")), QStringLiteral("-"));
        QVERIFY(s.log(R0).endsWith(game_begun_text(QStringLiteral("G101"), QStringLiteral("11:00:00"))));
        QCOMPARE(s.h.windows().my_dashboard->lbl_game_info->text(), QStringLiteral("Game Running"));

        // Round 1: bets open.
        QVERIFY(s.play(QStringLiteral("qz_round_start&1")));
        QVERIFY(t.pnl_roulette_table->isEnabled());
        QVERIFY(t.page_game->pnl_bets_commands->isVisibleTo(&t));
        QVERIFY(t.round_timer->isActive());
        // Game searches are held back while a round's bets are open, and allowed again once the
        // round stops.
        QVERIFY(!s.h.windows().games->findChild<QPushButton *>(QStringLiteral("btn_search_games"))->isEnabled());
        QVERIFY(s.rooms().pnl_left->isVisibleTo(s.h.windows().main));
        // Polled, because the closing-time part of the text is written by the round timer rather
        // than by the line itself.
        QTRY_VERIFY(s.rooms().pnl_game_info->text().startsWith(QStringLiteral("Place Your Bets | Round 1 of 2 opened | Bets Closing in ")));
        QVERIFY(t.lbl_round_info_top->text().startsWith(QStringLiteral("Place Your Bets | Round 1 of 2 opened")));
        QCOMPARE(t.semaphore_colour(), QStringLiteral("lime"));
        // The 600 in the logged text is the bet_seconds given to the before-game line.
        QVERIFY(s.log(R0).endsWith(round_opened_text(1, 2, 600)));
        QCOMPARE(s.h.sound.events.last(), QStringLiteral("play round_start.wav"));

        // Bets close on 17.
        QVERIFY(s.play(QStringLiteral("qz_round_stop&1&17")));
        QVERIFY(!t.pnl_roulette_table->isEnabled());
        QVERIFY(!t.page_game->pnl_bets_commands->isVisibleTo(&t));
        QVERIFY(t.last_landed_number_flash_timer->isActive());
        // The newest landed number takes the first slot of the rooms' history, and the table's
        // history shows it too.
        QCOMPARE(s.rooms().history->lbl_last_landed_number_n[0]->text(), QStringLiteral("17"));
        QCOMPARE(t.history->lbl_last_landed_number->text(), QStringLiteral("17"));
        QVERIFY(s.h.windows().games->findChild<QPushButton *>(QStringLiteral("btn_search_games"))->isEnabled());
        // Polled, because the semaphore may turn red on a later event-loop turn than the one that
        // handled the stop.
        QTRY_COMPARE(t.semaphore_colour(), QStringLiteral("red"));
        QCOMPARE(s.h.sound.events.last(), QStringLiteral("play round_stop.wav"));

        // Winners: the player and somebody else.
        QVERIFY(s.play({QStringLiteral("qz_before_round_winners&1"),
                        broadcast(QStringLiteral("qz_broadcast_round_winners"),
                                  {win_record("anna", "r0", 175, 2175), win_record("bob", "r0", 40, 2040)}),
                        QStringLiteral("qz_after_round_winners&1")}));
        QCOMPARE(t.lbl_winning_status->text(), QStringLiteral("You Win"));
        QCOMPARE(t.lbl_winnings->text(), QStringLiteral("175"));
        // 2000 at the start plus the 175 won gives the balance of 2175 shown on both labels.
        QCOMPARE(t.lbl_balance->text(), QStringLiteral("2175"));
        QCOMPARE(t.lbl_my_balance_r->text(), QStringLiteral("anna - 2175"));
        QVERIFY(t.you_win_flash_timer->isActive());
        QCOMPARE(g.round_win_status, 1);
        QVERIFY(s.h.sound.events.contains(QStringLiteral("play win_on_round")));
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp1_r0")), QStringLiteral("anna - 2175"));
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp2_r0_")), QStringLiteral("bob - 2040"));
        // The player's 2175 is now above bob's 2040 and cy's 2000, so anna ranks 1 with nobody
        // above and bob below.
        QCOMPARE(t.lbl_my_rank->text(), QStringLiteral("1"));
        QCOMPARE(s.label(QStringLiteral("lbl_top_neighbor_balance_r")), QStringLiteral("-"));
        QCOMPARE(s.label(QStringLiteral("lbl_bottom_neighbor_balance_r")), QStringLiteral("bob - 2040"));
        // Both winners are logged in broadcast order, between the round-closed text and the
        // round-winners end.
        QVERIFY(s.log(R0).contains(round_closed_text(1, 2, 10, QStringLiteral("17")) + QStringLiteral("\r\n'anna' wins 175\r\n'bob' wins 40\r\n") +
                                   round_winners_end_text(1, 2)));

        // The game ends in Keepers Mode and is over.
        QVERIFY(s.play(QStringLiteral("qz_end_game&r0&0&2&Keepers&0&anna&`&2175&80&bob&amy&2040&56&cy&`&2000&24")));
        QVERIFY(s.log(R0).endsWith(QStringLiteral("'anna' secures the 1st place with a balance of 2175.\r\n") +
                                   QString(12, u' ') + QStringLiteral("The prize of 80 units is awarded to them.\r\n\r\n") +
                                   QStringLiteral("Keeper 2: \r\n") + QString(12, u' ') +
                                   QStringLiteral("'bob' secures the 2nd place with a balance of 2040.\r\n") + QString(12, u' ') +
                                   QStringLiteral("The prize of 56 units is awarded, split evenly between them and their lover, 'amy'.\r\n\r\n") +
                                   QStringLiteral("Keeper 3: \r\n") + QString(12, u' ') +
                                   QStringLiteral("'cy' secures the 3rd place with a balance of 2000.\r\n") + QString(12, u' ') +
                                   QStringLiteral("The prize of 24 units is awarded to them.\r\n\r\n") + rule_line() + QStringLiteral("\r\n") +
                                   // The player's own end of the game follows, in the log and at the table.
                                   QStringLiteral("\r\nYour final place: 1st of 3 players. Your prize: 80 units.")));
        // The player's own line is the first place among three, with keeper 1's prize of 80.
        QCOMPARE(t.lbl_my_game_result->text(), QStringLiteral("Your final place: 1st of 3 players. Your prize: 80 units."));
        QVERIFY(t.lbl_my_game_result->isVisibleTo(&t));
        QCOMPARE(s.h.windows().my_dashboard->lbl_game_info->text(), QStringLiteral("Game Over"));
        QCOMPARE(s.h.windows().my_dashboard->lbl_winnings_from_my_active_fans->text(), QStringLiteral("Winnings: 0 units"));
        // Once the game is over, the room offers no join until the next announcement.
        QVERIFY(s.tab(R0).btn_join_game->isHidden());

        // The after-game line carries three parameters and the list of numbers. Handling it asks
        // the server for the player's earnings and starts saving the room log.
        QVERIFY(s.play(QStringLiteral("qz_after_game&11&22&33&1,2,3")));
        QCOMPARE(s.h.server.wait_for_request(QStringLiteral("qz_get_player_earnings&")),
                 QStringLiteral("qz_get_player_earnings&8812^"));
        // The log is read once here so that the file saved in the background is compared with
        // exactly this text.
        const QString expected_log = s.log(R0);
        QVERIFY(expected_log.endsWith(rng_text("11", "22", "33", "1,2,3")));
        // The log is written off the UI thread, whole or not at all.
        QFile saved(s.h.home() + QStringLiteral("logs/G101_R0.log"));
        // The save finishes off the UI thread, so its file is polled for rather than expected at
        // once.
        QTRY_VERIFY(saved.exists());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file holds the log in its wire encoding, byte for byte.
        QCOMPARE(saved.readAll(), to_wire(expected_log));
        QVERIFY(!QFile::exists(s.h.home() + QStringLiteral("logs/G101_R5.log"))); // r5 still runs
        QCOMPARE(t.lbl_round_info_bottom->text(), QStringLiteral("You can quit the roulette table now"));
        QCOMPARE(t.lbl_round_info_top->text(), QStringLiteral("Game Over | Keepers Mode"));
        QVERIFY(!t.round_timer->isActive());
        QVERIFY(!t.you_win_flash_timer->isActive());
        QCOMPARE(t.semaphore_colour(), QStringLiteral("black"));
        // Only the prefix is fixed, since the next start time comes from the after-game handling
        // rather than from the test.
        QVERIFY(s.rooms().pnl_game_info->text().startsWith(QStringLiteral("Next Game will start at: 1")));
        QCOMPARE(s.h.windows().my_dashboard->lbl_round_info->text(), QStringLiteral("-"));
        // The after-game sound follows the same beep-and-stop pair as the before-game sound.
        QCOMPARE(s.h.sound.events.mid(s.h.sound.events.size() - 3), (QStringList{"beep", "stop", "play after_game.wav"}));

        QVERIFY(s.play(QStringLiteral("qz_get_player_earnings_responce&12.5&7.75")));
        // The first field of the earnings answer becomes the session's winnings text.
        QCOMPARE(s.h.core().session.winnings_text, QStringLiteral("12.5"));
        QCOMPARE(s.h.core().session.withdrawable_balance(), 20);
    }

    // Guards that the client keeps reading server lines while a modal warning box is open.
    void lines_are_handled_while_the_rng_warning_is_open()
    {
        // Parameters outside 32 bits make the after-game handler open the RNG
        // tester's warning box; the server's next lines must not wait for the
        // player to close it.
        GameSession s;
        QVERIFY(s.ok);
        QVERIFY(s.play(LoadGameLine().line()));
        bool earnings_while_open = false;
        // The desktop hook runs while the warning box is showing. It sends the earnings answer and
        // waits up to 5000 ms for the session to apply it, which can only happen if lines are
        // handled under the box.
        s.h.desktop.while_open = [&] {
            s.h.server.send_line(QStringLiteral("qz_get_player_earnings_responce&12.5&7.75"));
            earnings_while_open = QTest::qWaitFor([&] { return s.h.core().session.winnings_text == u"12.5"; }, 5000);
        };
        // 4294967296 is 2^32, one past the largest unsigned 32-bit value, so the second parameter
        // is out of range.
        QVERIFY(s.play(QStringLiteral("qz_after_game&11&4294967296&33&1,2,3")));
        // Exactly one warning is shown, with the RNG value-range text.
        QCOMPARE(s.h.desktop.texts(QStringLiteral("warn")), QStringList{bet_texts::kRngValueRange});
        QVERIFY(earnings_while_open);
    }

    // A table left open after its game ended must stay frozen on that game and must free the
    // player for the next one.
    void a_finished_table_left_open_follows_no_later_game()
    {
        GameSession s;
        QVERIFY(s.ok);
        s.h.core().session.fun_room_credit = 1;
        LoadGameLine load;
        load.states = kAllOver;
        BeforeGameLine before;
        before.rounds = 1;
        before.bet_seconds = 600;
        QVERIFY(s.play({load.line(), before.line()}));
        click_join(s, R0);
        QVERIFY(s.play(QStringLiteral("qz_join_game_responce&0&E5&100")));
        // A one-round game plays out to its end. Every keeper field except anna's is empty, and
        // the after-game line lists the one landed number, 17.
        QVERIFY(s.play({start_game_line(kAllRunning), QStringLiteral("qz_round_start&1"), QStringLiteral("qz_round_stop&1&17"),
                        QStringLiteral("qz_end_game&r0&0&2&Keepers&0&anna&`&2000&8&`&`&0&0&`&`&0&0"),
                        QStringLiteral("qz_after_game&11&22&33&17")}));
        Tf_roulette &t = s.table();
        Tf_main *main = s.h.windows().main;
        QVERIFY(t.isVisible());
        QVERIFY(!main->tbtn_my_account->isEnabled());
        // Tells whether the straight-up marker of number n is shown on the table; the last landed
        // number keeps its marker.
        auto frame = [&t](int n) {
            return !t.pnl_roulette_table->findChild<QWidget *>(QStringLiteral("sh_straight_up_%1_").arg(n))->isHidden();
        };
        QVERIFY(frame(17));

        // The next game is announced while the finished table is still open:
        // the player is in no game any more, as after an exit.
        before.game_id = QStringLiteral("G102");
        QVERIFY(s.play(before.line()));
        // The account button comes back with the announcement, even though the old table is still
        // open.
        QVERIFY(main->tbtn_my_account->isEnabled());
        // Its rounds do not reach the old table.
        QVERIFY(s.play({start_game_line(kAllRunning), QStringLiteral("qz_round_start&1"), QStringLiteral("qz_round_stop&1&32")}));
        QVERIFY(frame(17));
        QVERIFY(!frame(32));
        QCOMPARE(t.lbl_round_info_top->text(), QStringLiteral("Game Over | Keepers Mode"));
        QCOMPARE(t.history->lbl_last_landed_number->text(), QStringLiteral("17"));

        // Closing it asks nothing, sends nothing and leaves the tool bar as
        // after an exit.
        s.h.server.clear_requests();
        QVERIFY(t.close());
        QVERIFY(!t.isVisible());
        QVERIFY(s.h.desktop.texts(QStringLiteral("confirm")).isEmpty());
        // A short wait lets any exit request that closing might queue reach the server before the
        // check.
        QTest::qWait(20);
        QVERIFY(s.h.server.requests_starting_with(QStringLiteral("qz_exit_game&")).isEmpty());
        QVERIFY(main->tbtn_my_account->isEnabled());
        // With no game joined, the tool bar offers no button for bringing the table back.
        QVERIFY(!main->tool_visible(main->tbtn_activate_roulette_table));

        // Joining the new game brings the table back to life.
        s.h.core().session.fun_room_credit = 1;
        QVERIFY(s.play(before.line()));
        click_join(s, R0);
        QVERIFY(s.play(QStringLiteral("qz_join_game_responce&0&E6&100")));
        QVERIFY(t.isVisible());
        // The same table object comes back for the new game with its before-game caption.
        QCOMPARE(t.lbl_round_info_top->text(), QStringLiteral("Dasher-Keepers Roulette"));
        QVERIFY(!main->tbtn_my_account->isEnabled());
    }

    // Joins a paid room while its game runs, plays a losing round, and ends the game in Dasher
    // Mode. The table then closes by itself on the next round start and exits without asking.
    void a_paid_game_joined_while_running_ends_in_dasher_mode()
    {
        GameSession s;
        QVERIFY(s.ok);
        GameState &g = s.game();
        s.h.core().session.deposits_balance = 30;
        s.h.core().session.my_lover = QStringLiteral("zed");

        LoadGameLine load;
        // The fourth room is r25, already running with three players and tickets, at round 4 of
        // 300. The last room, r100, is still selling, so its join button shows at the end.
        load.states = {"1", "1", "1", "1", "0"};
        load.players = {0, 0, 0, 3, 0};
        load.tickets = {0, 0, 0, 3, 0};
        load.round = 4;
        load.phase = 1;
        load.rounds = 300;
        QVERIFY(s.play(load.line()));
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_game_players"),
                                 {player_record("bob", "r25", 2300, "anna", "anna"),
                                  player_record("cy", "r25", 1900, "`", "anna"),
                                  player_record("dee", "r25", 2100, "anna", "zz")})));
        // Active Referrals counts bob and cy, whose last field names anna. Active Fans counts bob
        // and dee, whose lover field names anna.
        QCOMPARE(s.h.windows().my_dashboard->lbl_my_active_referrals->text(), QStringLiteral("Active Referrals: 2"));
        QCOMPARE(s.h.windows().my_dashboard->lbl_earnings_from_my_active_referrals->text(), QStringLiteral("Earnings: 5 tokens"));
        QCOMPARE(s.h.windows().my_dashboard->lbl_my_active_fans->text(), QStringLiteral("Active Fans: 2"));
        // bob (first) and dee (second) love the player: (30 + 21) / 2 of a 60-token pool.
        QCOMPARE(s.h.windows().my_dashboard->lbl_winnings_from_my_active_fans->text(), QStringLiteral("Winnings: 25.5 tokens"));
        // bob's 2300 is the highest balance, so he is keeper 1, with anna as his lover.
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp1_r25")), QStringLiteral("bob - 2300"));
        QCOMPARE(s.label(QStringLiteral("lbl_winnings_kp1_r25")), QStringLiteral("Keeper 1: 30 tokens"));
        QCOMPARE(s.label(QStringLiteral("lbl_lover_kp1_r25")), QStringLiteral("anna"));

        // Joined while the round's bets are open.
        QVERIFY(s.play(QStringLiteral("qz_round_start&5")));
        click_join(s, R25);
        QVERIFY(!s.h.server.wait_for_request(QStringLiteral("qz_join_game&r25")).isEmpty());
        QVERIFY(s.play(QStringLiteral("qz_join_game_responce&0&E9&5")));
        Tf_roulette &t = s.table();
        QCOMPARE(page_of(t.ntbk_roulette), QStringLiteral("game"));
        QVERIFY(t.ntbk_roulette->isVisibleTo(&t));
        QVERIFY(t.pnl_roulette_table->isEnabled());
        QCOMPARE(page_of(t.pnl_game_info_r->info->ntbk_game_info), QStringLiteral("keepers"));
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_join_game_events"), {join_record("anna", "r25", "zed", "bob")})));
        // The player's join raises r25 from 3 tickets to 4.
        QCOMPARE(g.room(R25).room_tickets, 4);
        // Taking anna's balance as 2000, as the other joins in these tests show, the order is bob
        // 2300, dee 2100, anna, cy 1900. That makes the rank 3, with dee above and cy below.
        QCOMPARE(t.lbl_my_rank->text(), QStringLiteral("3"));
        QCOMPARE(s.label(QStringLiteral("lbl_top_neighbor_balance_r")), QStringLiteral("dee - 2100"));
        QCOMPARE(s.label(QStringLiteral("lbl_top_neighbor_lover_r")), QStringLiteral("anna"));
        QCOMPARE(s.label(QStringLiteral("lbl_bottom_neighbor_balance_r")), QStringLiteral("cy - 1900"));
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp1_r")), QStringLiteral("bob - 2300"));

        // The round goes on without a win for the player's confirmed bets.
        s.h.core().bets.bets_state = 1;
        QVERIFY(s.play({QStringLiteral("qz_round_stop&5&0"), QStringLiteral("qz_before_round_winners&5"),
                        broadcast(QStringLiteral("qz_broadcast_round_winners"), {win_record("cy", "r25", 3500, 5400)}),
                        QStringLiteral("qz_after_round_winners&5")}));
        // Status 2 is the lost-round case after confirmed bets, against 1 for the win in the first
        // test. The status label still reads "Last Win".
        QCOMPARE(g.round_win_status, 2);
        QCOMPARE(t.lbl_winning_status->text(), QStringLiteral("Last Win"));
        QCOMPARE(s.rooms().history->lbl_last_landed_number->text(), QStringLiteral("0"));
        // Zero carries the colour green in the rooms' history.
        QCOMPARE(s.rooms().history->lbl_last_landed_number_n[0]->property("colour").toString(), QStringLiteral("green"));
        QTRY_VERIFY(t.lbl_round_info_top->text().startsWith(QStringLiteral("You Lost | Round 5 of 300 closed")));
        // cy's 5400 after the win puts cy first among the keepers.
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp1_r25")), QStringLiteral("cy - 5400"));

        // A Dasher reaches the end balance.
        QVERIFY(s.play(QStringLiteral("qz_end_game&r25&1&2&Dasher won&80&cy&zed&5400&80&`&`&0&0&`&`&0&0")));
        // The tab, its twin and the table's own info panel all switch to the dasher page.
        QCOMPARE(page_of(s.tab(R25).info->ntbk_game_info), QStringLiteral("dasher"));
        QCOMPARE(page_of(s.rooms().twins[R25]->ntbk_game_info), QStringLiteral("dasher"));
        QCOMPARE(page_of(t.pnl_game_info_r->info->ntbk_game_info), QStringLiteral("dasher"));
        QCOMPARE(s.label(QStringLiteral("lbl_balance_ds_r25")), QStringLiteral("cy - 5400"));
        QCOMPARE(s.label(QStringLiteral("lbl_winnings_ds_r25")), QStringLiteral("Dasher: 80 tokens"));
        QVERIFY(s.log(R25).endsWith(QString(12, u' ') + QStringLiteral("They and 'zed' take home the entire prize pool, which is split "
                                                                         "evenly between them, amounting to 80 tokens.\r\n\r\n") +
                                    rule_line() + QStringLiteral("\r\n") +
                                    QStringLiteral("\r\nYour final place: 4th of 4 players. No prize this time.")));
        // With four players and cy's 5400 at the top, the player ends 4th and wins nothing.
        QCOMPARE(t.lbl_my_game_result->text(), QStringLiteral("Your final place: 4th of 4 players. No prize this time."));

        // The next round start finds the joined game over: the table closes by itself.
        QVERIFY(s.play(QStringLiteral("qz_round_start&6")));
        QCOMPARE(t.lbl_round_info_top->text(), QStringLiteral("Game Over | Dasher Mode"));
        QCOMPARE(page_of(t.ntbk_roulette), QStringLiteral("auto_close"));
        QCOMPARE(t.lbl_auto_close_roulette_table_seconds->text(), QStringLiteral("30"));
        QVERIFY(g.exit_without_confirmation);
        // The longer timeout gives the auto-close count-down time to run out and send the exit for
        // entry E9.
        QCOMPARE(s.h.server.wait_for_request(QStringLiteral("qz_exit_game&"), 10000), QStringLiteral("qz_exit_game&E9^"));
        QVERIFY(!t.isVisible());
        // The exit is sent without a confirmation box, because exit_without_confirmation is set.
        QVERIFY(s.h.desktop.texts(QStringLiteral("confirm")).isEmpty());
        QVERIFY(s.play(QStringLiteral("qz_exit_game_responce&0&5")));
        // Only the server's exit answer clears the joined state and enables the account button
        // again.
        QVERIFY(!g.has_joined());
        QVERIFY(s.h.windows().main->tbtn_my_account->isEnabled());
        QVERIFY(!s.tab(R100).btn_join_game->isHidden());
        QVERIFY(s.tab(R25).btn_join_game->isHidden());
    }
};

QTEST_MAIN(TestGameFlow)
#include "test_game_flow.moc"
