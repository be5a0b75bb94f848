// The lobby as the game data and the broadcasts leave it: room tabs and pages
// for every state, the gate before the game data, the number history, the
// leader order with ties, the join button's checks and the server's answers,
// joins and exits with their counters.

#include "game_session.h"

#include "core/account/avatar_cache.h"
#include "core/game/game_handlers.h"
#include "core/game/game_texts.h"
#include "core/net/wire_values.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/game/my_dashboard.h"
#include "ui/game/number_history.h"
#include "ui/net/info_window.h"
#include "ui/net/notification_window.h"
#include "ui/game/show_avatar.h"
#include "ui/game/show_avatars.h"
#include "ui/widgets/avatar_image.h"
#include "ui/widgets/picture.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>

using namespace dk;
using namespace dk::test;

using RoomStates = std::array<QString, dk::kRoomCount>;
// RoomStates holds one state string per room, indexed by room number. Declaring it lets the data
// function use it as a column.
Q_DECLARE_METATYPE(RoomStates)

namespace {

// Returns the object name of the stack's current page, which tests compare with page names such as
// "ticket_sales". The stack must have a current page.
QString page_of(QStackedWidget *notebook)
{
    return notebook->currentWidget()->objectName();
}

// Reads column 0 of every row as text, in model order, so a comparison checks the order as well as
// the contents.
QStringList list_lines(QListView *view)
{
    QStringList out;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        out << view->model()->index(i, 0).data().toString();
    return out;
}

} // namespace

// Each slot builds its own GameSession and feeds it server lines through play(), so no state
// carries over between tests.
class TestLobby : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void game_load_by_room_states_data()
    {
        QTest::addColumn<RoomStates>("states");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("status3");
        QTest::addColumn<QString>("status4");
        QTest::addColumn<QString>("dashboard");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<bool>("round_timer");
        using S = RoomStates;
        // All rooms selling ("0") gives the announcement headline, the before-game sound and no
        // round timer.
        QTest::newRow("all selling") << S{"0", "0", "0", "0", "0"} << 0
                                     << "Game Announcement: A new game will start at: 10:00:00" << "Last Game: 09:00:00"
                                     << "Start Game: 10:00:00" << "Ticket Sales" << "play before_game.wav" << false;
        QTest::newRow("running, bets open") << S{"1", "1", "3", "1", "1"} << 1 << "" << "Last Game: 09:00:00"
                                            << "Current Game: 10:00:00" << "Game Running" << "" << false;
        // This is the only row whose round timer runs. A running room in phase 2 starts the round
        // count-down from seconds_left.
        QTest::newRow("running, bets closed") << S{"1", "2", "1", "1", "1"} << 2 << "" << "Last Game: 09:00:00"
                                              << "Current Game: 10:00:00" << "Game Running" << "" << true;
        // States "3" and "2" both close their rooms. This row switches the headline and status
        // panels to the next game and plays the after-game sound.
        QTest::newRow("over and canceled") << S{"3", "2", "3", "2", "2"} << 0 << "Next Game will start at: 10:01:00"
                                           << "Last Game: 09:01:30" << "Next Game: 10:01:00" << "No Game"
                                           << "play after_game.wav" << false;
        // "9" is not one of the states the code handles. Every room stays closed, and the
        // dashboard shows "-".
        QTest::newRow("no game at all") << S{"9", "9", "9", "9", "9"} << 0 << "" << "Last Game: 09:00:00"
                                        << "Current Game: 00:00:00" << "-" << "" << false;
    }
    void game_load_by_room_states()
    {
        QFETCH(RoomStates, states);
        QFETCH(int, phase);
        QFETCH(QString, headline);
        QFETCH(QString, status3);
        QFETCH(QString, status4);
        QFETCH(QString, dashboard);
        QFETCH(QString, sound);
        QFETCH(bool, round_timer);
        GameSession s;
        QVERIFY(s.ok);
        // The server clock starts with the load and ticks every 10 ms here: a
        // busy machine may see it move before the panels are read.
        QSignalSpy ticks(s.h.core().game_handlers->server_time_timer, &QTimer::timeout);
        LoadGameLine load;
        load.states = states;
        load.phase = phase;
        load.seconds_left = 900; // long enough that no test machine sees it end
        load.offset = 30;
        load.players = {2, 1, 0, 4, 3};
        load.notification = QStringLiteral("Maintenance at noon");
        QVERIFY(s.play(load.line()));

        QVERIFY(s.h.core().dispatcher.game_data_loaded());
        QCOMPARE(s.rooms().pgc_rooms->currentWidget(), s.rooms().ts_all_rooms);
        QCOMPARE(s.rooms().pnl_game_info->text(), headline);
        StatusPanels *sb = s.h.windows().main->sb_main;
        // load.players is {2, 1, 0, 4, 3}. The first entry appears as Fun Players: 2, and the
        // other four add up to Real Players: 8 (1 + 0 + 4 + 3).
        QCOMPARE(sb->panel(0), QStringLiteral("Real Players: 8"));
        QCOMPARE(sb->panel(1), QStringLiteral("Fun Players: 2"));
        QCOMPARE(sb->panel(2), QStringLiteral("Users: 12"));
        QCOMPARE(sb->panel(3), status3);
        QCOMPARE(sb->panel(4), status4);
        const qint64 ticked = ticks.count();
        // Play time advances only while some room is running ("1"); otherwise it stays at 5
        // minutes. Each timer timeout counts as one second. Example: with 3 ticks the Play panel
        // shows 00:05:03.
        const qint64 played = s.game().any_room_in(u"1") ? 5 * 60 + ticked : 5 * 60;
        QCOMPARE(sb->panel(5), QStringLiteral("Play: ") + format_time_of_day(played));
        // The server clock always advances, one second per timeout. Example: with 3 ticks the
        // Server panel shows 10:05:03.
        QCOMPARE(sb->panel(6), QStringLiteral("Server: ") + format_time_of_day(10 * 3600 + 5 * 60 + ticked));
        QCOMPARE(s.h.windows().my_dashboard->lbl_game_info->text(), dashboard);
        QCOMPARE(s.h.sound.events.isEmpty() ? QString() : s.h.sound.events.last(), sound);
        QCOMPARE(s.table().round_timer->isActive(), round_timer);
        if (round_timer)
            QVERIFY(s.game().table.round.tag_ms > 850000 && s.game().table.round.tag_ms <= 900000);
        // The left panel shows only while some room is running.
        QCOMPARE(s.rooms().pnl_left->isVisibleTo(s.h.windows().main), s.game().any_room_in(u"1"));
        QVERIFY(s.h.windows().notification->isVisible());
        QVERIFY(!s.h.windows().main->tool_visible(s.h.windows().main->tbtn_help));
        for (int i = 0; i < kRoomCount; ++i) {
            // Only selling ("0") and running ("1") rooms keep their tab and their twin panel
            // visible. Every other state hides both.
            const bool open = states[std::size_t(i)] == u"0" || states[std::size_t(i)] == u"1";
            QCOMPARE(s.rooms().pgc_rooms->isTabVisible(i), open);
            QCOMPARE(!s.rooms().twins[std::size_t(i)]->isHidden(), open);
            const QString twin_page = page_of(s.rooms().twins[std::size_t(i)]->ntbk_game_info);
            if (states[std::size_t(i)] == u"0") {
                QCOMPARE(twin_page, QStringLiteral("ticket_sales"));
                QCOMPARE(s.log(i), QStringLiteral("Game Announcement: A new game will start at: 10:00:00"));
            } else if (states[std::size_t(i)] == u"1") {
                QCOMPARE(twin_page, QStringLiteral("keepers"));
                QCOMPARE(s.log(i), QStringLiteral("Current Game started at: 10:00:00"));
            } else {
                QCOMPARE(twin_page, QStringLiteral("no_game"));
                QCOMPARE(s.log(i), QString());
            }
            // After the load, room R5's label reads "Keepers Mod: " and every other room reads
            // "Keepers Mode: ". The history test shows an announcement rewriting R5's label to the
            // longer form.
            if (open)
                QCOMPARE(s.tab(i).lbl_game_info->text(),
                         (i == R5 ? QStringLiteral("Keepers Mod: ") : QStringLiteral("Keepers Mode: ")) +
                             QStringLiteral("2000 | Dasher Mode: 5000 | Rounds: 300"));
        }
    }

    void gated_lines_wait_for_the_game_data()
    {
        GameSession s;
        QVERIFY(s.ok);
        // All four lines arrive before any game data, so the gate drops them. Round, landed
        // number, game id, auto-close and sounds all keep their start values.
        QVERIFY(s.play({QStringLiteral("qz_round_start&3"), QStringLiteral("qz_round_stop&3&17"),
                        BeforeGameLine().line(), QStringLiteral("qz_force_all_players_exit_game&")}));
        QCOMPARE(s.game().current_round, 0);
        // "`" is the value held when no number has landed; BeforeGameLine resets it to the same
        // value.
        QCOMPARE(s.game().last_landed_number, QStringLiteral("`"));
        QCOMPARE(s.game().game_id, QString());
        QVERIFY(!s.game().table.auto_close.running);
        QVERIFY(s.h.sound.events.isEmpty());

        LoadGameLine load;
        load.round = 2;
        // Once the load opens the gate, the same round start is applied: round 2 from the load
        // becomes 3.
        QVERIFY(s.play({load.line(), QStringLiteral("qz_round_start&3")}));
        QCOMPARE(s.game().current_round, 3);
    }

    void a_short_or_broken_line_stops_where_it_stands()
    {
        GameSession s;
        QVERIFY(s.ok);
        LoadGameLine load;
        QString line = load.line();
        // Cut after the game's id (field 106): the gate stays shut.
        QVERIFY(s.play(line.section(u'&', 0, 106)));
        QVERIFY(!s.h.core().dispatcher.game_data_loaded());
        // Fields before the cut are still stored: the game id is set even though the gate stays
        // shut.
        QCOMPARE(s.game().game_id, QStringLiteral("G100"));
        // A bad start balance stops before anything later is stored.
        QVERIFY(s.play(line.section(u'&', 0, 58) + QStringLiteral("&lots&") + line.section(u'&', 60)));
        QVERIFY(!s.h.core().dispatcher.game_data_loaded());
        QVERIFY(s.play(line));
        QVERIFY(s.h.core().dispatcher.game_data_loaded());

        // Each line is broken in its own way: a round that is not a number, a stop with no number,
        // a join count of −4, and an exit count beyond int range.
        QVERIFY(s.play({QStringLiteral("qz_round_start&x"), QStringLiteral("qz_round_stop&1"),
                        QStringLiteral("qz_end_game&r0&0&2"), QStringLiteral("qz_broadcast_round_winners&2&{1}bob~r5~10{/1}"),
                        QStringLiteral("qz_broadcast_join_game_events&-4&`"),
                        QStringLiteral("qz_broadcast_exit_game_events&9999999999&x")}));
        QCOMPARE(s.game().round_phase, 1); // the round start got as far as its field
        // None of the broken lines changed anything after its bad field. The bob record in the
        // winners line did not reach R5's player list.
        QCOMPARE(s.game().current_round, 0);
        QCOMPARE(s.game().last_landed_number, QStringLiteral("`"));
        QCOMPARE(s.game().room(R0).room_state, QStringLiteral("1"));
        QVERIFY(s.game().room(R5).players->isEmpty());

        // What came before the missing field stays: two of five room states.
        QVERIFY(s.play(QStringLiteral("qz_before_game&0&0")));
        QCOMPARE(s.game().room(R0).room_state, QStringLiteral("0"));
        QCOMPARE(s.game().room(R100).room_state, QStringLiteral("0"));
        QCOMPARE(s.game().room(R5).room_state, QStringLiteral("1"));
        QCOMPARE(s.game().game_id, QStringLiteral("G100"));
    }

    void landed_numbers_shift_through_the_history_in_their_colours()
    {
        GameSession s;
        QVERIFY(s.ok);
        QVERIFY(s.play(LoadGameLine().line()));
        NumberHistory *h = s.rooms().history;
        QVERIFY(s.play({QStringLiteral("qz_round_stop&1&0"), QStringLiteral("qz_round_stop&2&7"),
                        QStringLiteral("qz_round_stop&3&8")}));
        // After stops with 0, 7 and 8, the newest label holds 8. The checks pin the colour and
        // alignment each of the three labels ends up with.
        QCOMPARE(h->lbl_last_landed_number_n[0]->text(), QStringLiteral("8"));
        QCOMPARE(h->lbl_last_landed_number_n[0]->property("colour").toString(), QStringLiteral("yellow"));
        QCOMPARE(h->lbl_last_landed_number_n[0]->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(h->lbl_last_landed_number_n[1]->property("colour").toString(), QStringLiteral("red"));
        QCOMPARE(h->lbl_last_landed_number_n[1]->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(h->lbl_last_landed_number_n[2]->property("colour").toString(), QStringLiteral("green"));
        QCOMPARE(h->lbl_last_landed_number_n[2]->alignment(), Qt::AlignCenter);
        QCOMPARE(h->lbl_last_landed_number->text(), QStringLiteral("8"));

        // A number off the wheel leaves the newest label as it was; the older
        // labels still shift.
        QVERIFY(s.play(QStringLiteral("qz_round_stop&4&37")));
        QCOMPARE(s.game().last_landed_number, QStringLiteral("37"));
        QCOMPARE(h->lbl_last_landed_number_n[0]->text(), QStringLiteral("8"));
        QCOMPARE(h->lbl_last_landed_number_n[1]->text(), QStringLiteral("8"));
        QCOMPARE(h->lbl_last_landed_number_n[2]->text(), QStringLiteral("7"));
        QCOMPARE(h->lbl_last_landed_number_n[3]->text(), QStringLiteral("0"));
        QCOMPARE(h->lbl_last_landed_number->text(), QStringLiteral("8"));

        // Twelve more stops land 20 to 31. The newest label holds 31, and the 8 that was newest
        // has moved twelve places to the last label.
        for (int i = 0; i < 12; ++i)
            QVERIFY(s.play(QStringLiteral("qz_round_stop&9&%1").arg(20 + i)));
        QCOMPARE(h->lbl_last_landed_number_n[0]->text(), QStringLiteral("31"));
        QCOMPARE(h->lbl_last_landed_number_n[12]->text(), QStringLiteral("8"));

        // Before the next game everything empties.
        QVERIFY(s.play(BeforeGameLine().line()));
        QCOMPARE(h->lbl_last_landed_number_n[0]->text(), QString());
        QCOMPARE(h->lbl_last_landed_number->text(), QString());
        QCOMPARE(s.game().last_landed_number, QStringLiteral("`"));
        // Every room reads "Keepers Mode: " after an announcement, the
        // 5-token room too (only the game load writes "Keepers Mod: " there).
        for (const char *name : {"lbl_game_info_r0", "lbl_game_info_r5", "lbl_game_info_r100"})
            QCOMPARE(s.label(QString::fromLatin1(name)), QStringLiteral("Keepers Mode: 2000 | Dasher Mode: 5000 | Rounds: 3"));
    }

    void room_logs_wrap_long_lines()
    {
        GameSession s;
        QVERIFY(s.ok);
        Tf_main *main = s.h.windows().main;
        // The window must be shown at a real size so the log has a width to wrap at.
        main->resize(1000, 700);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        s.rooms().pgc_rooms->setCurrentIndex(R0);
        LoadGameLine load;
        load.states = {"2", "2", "2", "2", "2"};
        // All rooms are loaded closed; the announcement that follows sets up the rooms again
        // before the join is broadcast.
        QVERIFY(s.play({load.line(), BeforeGameLine().line()}));
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_join_game_events"), {join_record("bob", "r0", "amy")})));
        QPlainTextEdit *log = s.tab(R0).game_log;
        QVERIFY(log->toPlainText().contains(QStringLiteral("'bob' has joined the game!")));
        // Nothing to scroll sideways: every line shows from its start.
        QTRY_VERIFY(log->verticalScrollBar()->maximum() > 0 || log->document()->lineCount() > 0);
        // A horizontal range of 0 means no line is wider than the view; every long line was
        // wrapped.
        QCOMPARE(log->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(log->horizontalScrollBar()->value(), 0);
    }

    void a_lost_connection_stops_the_game_clocks()
    {
        GameSession s;
        QVERIFY(s.ok);
        LoadGameLine load;
        load.round = 5;
        load.phase = 2;
        load.bet_seconds = 900; // long enough that no test machine sees it end
        QVERIFY(s.play(load.line()));
        QVERIFY(s.play(QStringLiteral("qz_round_start&6")));
        QTimer *server_clock = s.h.core().game_handlers->server_time_timer;
        QVERIFY(server_clock->isActive());
        QVERIFY(s.table().round_timer->isActive());

        // Dropping the client from the server side makes the program find the lost connection and
        // show the report.
        s.h.server.drop_client();
        QTRY_VERIFY(s.h.windows().info->isVisible());
        // The lobby stands still behind the report: nothing counts down to a
        // round that will never come.
        QVERIFY(!server_clock->isActive());
        QVERIFY(!s.table().round_timer->isActive());
        QVERIFY(!s.table().semaphore_flash_timer->isActive());
        const QString headline = s.rooms().pnl_game_info->text();
        // Waits 3 s, scaled by the settings interval. An unchanged headline afterwards shows that
        // nothing kept counting behind the report.
        QTest::qWait(s.h.core().settings.interval(3000));
        QCOMPARE(s.rooms().pnl_game_info->text(), headline);
    }

    void equal_balances_rank_the_later_name_first()
    {
        // The session user is "Bo", so Bo's own record is one of the three tied at 2000.
        GameSession s(QStringLiteral("Bo"));
        QVERIFY(s.ok);
        LoadGameLine load;
        load.players = {0, 4, 0, 0, 0};
        QVERIFY(s.play(load.line()));
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_game_players"),
                                 {player_record("al", "r5", 2000), player_record("Bo", "r5", 2000),
                                  player_record("cy", "r5", 1500), player_record("Ann", "r5", 2000, "cy")})));
        // The three tied at 2000 come out as Bo, Ann, al, which is descending by name without
        // regard to case ("bo" > "ann" > "al"). cy, at 1500, ranks below them.
        QCOMPARE(list_lines(s.tab(R5).lb_players_balance),
                 (QStringList{"Bo-2000", "Ann-2000", "al-2000", "cy-1500"}));
        // Place 1 is Bo, who has no lover and so shows "-". Place 2 is Ann, whose record names cy
        // as lover.
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp1_r5")), QStringLiteral("Bo - 2000"));
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp2_r5_")), QStringLiteral("Ann - 2000"));
        QCOMPARE(s.label(QStringLiteral("lbl_lover_kp2_r5")), QStringLiteral("cy"));
        QCOMPARE(s.label(QStringLiteral("lbl_lover_kp1_r5")), QStringLiteral("-"));
        QCOMPARE(s.label(QStringLiteral("lbl_balance_ds_r5")), QStringLiteral("Bo - 2000"));

        // A room with one player: places 2 and 3 stay empty.
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_game_players"), {player_record("solo", "r100", 2000)})));
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp1_r100")), QStringLiteral("solo - 2000"));
        QCOMPARE(s.label(QStringLiteral("lbl_balance_kp2_r100")), QStringLiteral("-"));
        QCOMPARE(s.label(QStringLiteral("lbl_lover_kp3_r100_")), QStringLiteral("-"));
        QCOMPARE(s.label(QStringLiteral("lbl_winnings_kp2_r100")), QStringLiteral("Keeper 2: 0 tokens"));
    }

    void the_join_button_checks_the_room_and_the_funds_after_the_dialog()
    {
        GameSession s;
        QVERIFY(s.ok);
        LoadGameLine load;
        load.states = {"0", "0", "0", "0", "0"};
        QVERIFY(s.play(load.line()));
        // No Fun Room credit and 24.5 in deposits: too little for R25, while R5 is affordable.
        // Setting a lover makes the dialog describe Fan Support Mode.
        s.h.core().session.fun_room_credit = 0;
        s.h.core().session.deposits_balance = 24.5;
        s.h.core().session.my_lover = QStringLiteral("zed");
        Tf_game_entry_confirmation *dialog = s.h.windows().game_entry_confirmation;

        // Not enough for the 25-token room, nor a Fun Room credit.
        for (int room : {int(R25), int(R0)}) {
            s.tab(room).btn_join_game->click();
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->lbl_current_game_play_mode_info->text(),
                     QStringLiteral("You are currently set to play in Fan Support Mode, splitting winnings evenly with your "
                                    "designated lover."));
            dialog->btn_continue_with_the_game->click();
        }
        // The funds check runs only after Continue, and each of the two refused rooms gives one
        // inform message.
        QCOMPARE(s.h.desktop.texts(QStringLiteral("inform")),
                 QStringList(2, QStringLiteral("Your Cashier is Empty or there are Not Enough Funds to Join The Game.")));

        // Cancel sends nothing; a room that stopped selling meanwhile neither.
        s.tab(R10).btn_join_game->click();
        dialog->btn_cancel->click();
        s.tab(R10).btn_join_game->click();
        // Between opening the dialog and pressing Continue, this line takes R10 out of sales, so
        // Continue must not send a join.
        QVERIFY(s.play(start_game_line({"0", "0", "3", "0", "0"})));
        dialog->btn_continue_with_the_game->click();
        QVERIFY(!s.game().has_joined());

        // The 5-token room is affordable.
        s.tab(R5).btn_join_game->click();
        dialog->btn_continue_with_the_game->click();
        // The join request is awaited from the server and compared in full.
        QCOMPARE(s.h.server.wait_for_request(QStringLiteral("qz_join_game&")), QStringLiteral("qz_join_game&r5^8812^1^"));
        QCOMPARE(s.game().joined_room, QStringLiteral("r5"));
        for (int i = 0; i < kRoomCount; ++i)
            QVERIFY(s.tab(i).btn_join_game->isHidden());
        // Exactly one join request went out, so the refused, cancelled and closed-room attempts
        // above sent none.
        QCOMPARE(s.h.server.requests_starting_with(QStringLiteral("qz_join_game&")).size(), 1);

        // The room is full: back to choosing.
        QVERIFY(s.play(QStringLiteral("qz_join_game_responce&2")));
        QVERIFY(!s.game().has_joined());
        for (int i = 0; i < kRoomCount; ++i)
            QVERIFY(!s.tab(i).btn_join_game->isHidden());
        QCOMPARE(s.h.windows().info->memo_box->toPlainText(), QStringLiteral("Room is Full. Please choose another Room."));
        QVERIFY(!s.h.windows().info->fatal());

        s.tab(R5).btn_join_game->click();
        dialog->btn_continue_with_the_game->click();
        // Answer 1 reports missing funds for this room, and the table stays hidden.
        QVERIFY(s.play(QStringLiteral("qz_join_game_responce&1")));
        QCOMPARE(s.h.windows().info->memo_box->toPlainText(),
                 QStringLiteral("Your Cashier is Empty or there are Not Enough Funds to Join The Game on current Room.\n"
                                "You may choose another Room."));
        QVERIFY(!s.table().isVisible());
    }

    void winners_update_lists_even_for_players_not_listed()
    {
        GameSession s;
        QVERIFY(s.ok);
        LoadGameLine load;
        load.result_seconds = 600;
        QVERIFY(s.play(load.line()));
        QVERIFY(!s.h.windows().notification->isVisible()); // no notice sent
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_game_players"), {player_record("bob", "r10", 2000)})));
        // Nobody joined, a room runs: the result phase still counts down (at a hidden table).
        QVERIFY(s.play(QStringLiteral("qz_round_stop&1&9")));
        QVERIFY(s.table().round_timer->isActive());
        QVERIFY(!s.table().isVisible());
        // newcomer is not in R10's list yet but is added. The two anna records for the unknown
        // room r99 are the player's own, and the later one (30, 2040) is the one shown.
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_round_winners"),
                                 {win_record("newcomer", "r10", 50, 2050), win_record("bob", "r10", 5, 2005),
                                  win_record("anna", "r99", 10, 2010), win_record("anna", "r99", 30, 2040)})));
        // The list is ordered by balance: newcomer with 2050 comes before bob with 2005.
        QCOMPARE(list_lines(s.tab(R10).lb_players_balance), (QStringList{"newcomer-2050", "bob-2005"}));
        // Each winner adds a "'name' wins N" line, joined with CRLF, under the game-start line.
        QCOMPARE(s.log(R10), QStringLiteral("Current Game started at: 10:00:00\r\n'newcomer' wins 50\r\n'bob' wins 5"));
        // The player's own records of an unknown room still reach the table; the last stays.
        QCOMPARE(s.table().lbl_winnings->text(), QStringLiteral("30"));
        QCOMPARE(s.table().lbl_balance->text(), QStringLiteral("2040"));
        QCOMPARE(s.game().round_win_status, 1);
        // No records: nothing changes.
        QVERIFY(s.play(QStringLiteral("qz_broadcast_round_winners&0&`")));
        QCOMPARE(s.tab(R10).lb_players_balance->model()->rowCount(), 2);
    }

    void pointing_at_avatars_and_players_pops_them_up()
    {
        GameSession s;
        QVERIFY(s.ok);
        s.write_default_pictures();
        QVERIFY(s.play(LoadGameLine().line()));
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_game_players"),
                                 {player_record("bo-b", "r10", 2000, "amy")})));
        // Places without a known picture fall back to the default files written into the home
        // folder.
        QCOMPARE(s.h.find<AvatarImage>(QStringLiteral("img_lover_avatar_kp1_r10_"))->file(), s.h.home() + QStringLiteral("dla.jpg"));
        QCOMPARE(s.h.find<AvatarImage>(QStringLiteral("img_player_avatar_kp2_r10"))->file(), s.h.home() + QStringLiteral("dnpa.jpg"));
        QCOMPARE(s.h.find<AvatarImage>(QStringLiteral("img_lover_avatar_kp2_r10"))->file(), s.h.home() + QStringLiteral("dnla.jpg"));
        auto *img = s.h.find<AvatarImage>(QStringLiteral("img_player_avatar_kp1_r10"));
        QVERIFY(img);
        // Each avatar image has a shape named "sh_" plus the image's own name, with the image name
        // as its tooltip.
        QCOMPARE(img->shape()->objectName(), QStringLiteral("sh_img_player_avatar_kp1_r10"));
        QCOMPARE(img->shape()->toolTip(), QStringLiteral("img_player_avatar_kp1_r10"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        img->set_picture(picture);
        // Pointing at the shape opens the single-avatar window with the image's current picture;
        // leaving the shape closes it.
        Q_EMIT img->shape()->pointer_entered();
        Tf_show_avatar *one = s.h.windows().show_avatar;
        QVERIFY(one->isVisible());
        QCOMPARE(one->img_user_avatar->picture().pixelColor(0, 0), QColor(Qt::red));
        Q_EMIT img->shape()->pointer_left();
        QVERIFY(!one->isVisible());

        QListView *list = s.tab(R10).lb_players_balance;
        // Pointing at a player row opens the pair window with that player's and lover's pictures.
        // Moving onto the empty viewport closes it.
        Q_EMIT list->entered(list->model()->index(0, 0));
        Tf_show_avatars *two = s.h.windows().show_avatars;
        QVERIFY(two->isVisible());
        QCOMPARE(two->img_player_avatar->file(), s.h.home() + QStringLiteral("dpa.jpg"));
        QCOMPARE(two->img_lover_avatar->file(), s.h.home() + QStringLiteral("dla.jpg"));
        Q_EMIT list->viewportEntered();
        QVERIFY(!two->isVisible());
    }

    void a_place_shows_the_newest_picture_of_its_player()
    {
        GameSession s;
        QVERIFY(s.ok);
        s.write_default_pictures();
        LoadGameLine load;
        load.states = {"0", "0", "0", "0", "0"};
        QVERIFY(s.play(load.line()));
        const QStringList places = {QStringLiteral("img_last_join_player_avatar_r10"),
                                    QStringLiteral("img_last_join_player_avatar_r10_")};
        auto colour_of = [&](const QString &place) {
            AvatarImage *img = s.h.find<AvatarImage>(place);
            // Samples the centre pixel of the 16×16 picture. A missing place gives an invalid
            // colour, which fails the colour checks below.
            return img ? img->picture().pixelColor(8, 8) : QColor();
        };
        auto write_picture = [](const QString &file, Qt::GlobalColor colour) {
            QImage img(16, 16, QImage::Format_RGB32);
            img.fill(colour);
            QFile f(file);
            // The picture is stored as JPEG. The loose colour thresholds below allow for the loss
            // JPEG brings.
            return f.open(QIODevice::WriteOnly) && f.write(encode_jpeg_picture(img)) > 0;
        };
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_join_game_events"), {join_record("cy", "r10")})));
        for (const QString &place : places)
            QCOMPARE(s.h.find<AvatarImage>(place)->file(), s.h.home() + QStringLiteral("dpa.jpg"));

        // cy's picture arrives: both copies of the place show it.
        AvatarCache &avatars = s.h.core().avatars;
        const QString file = avatars.avatar_file(QStringLiteral("cy"));
        QVERIFY(write_picture(file, Qt::red));
        // Storing the file alone does nothing; the cache signal is what makes both copies of the
        // place reload cy's picture.
        Q_EMIT avatars.avatar_stored(QStringLiteral("cy"));
        for (const QString &place : places) {
            QCOMPARE(s.h.find<AvatarImage>(place)->file(), file);
            QVERIFY(colour_of(place).red() > 180 && colour_of(place).blue() < 80);
        }

        // bob takes the place; cy's picture changes meanwhile, to one of the
        // same size; when cy is back, the place shows the new one.
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_join_game_events"), {join_record("bob", "r10")})));
        QCOMPARE(s.h.find<AvatarImage>(places[0])->file(), s.h.home() + QStringLiteral("dpa.jpg"));
        // The new blue picture has the same size as the red one, so only the file's contents
        // change.
        QVERIFY(write_picture(file, Qt::blue));
        Q_EMIT avatars.avatar_stored(QStringLiteral("cy"));
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_exit_game_events"), {exit_record("bob", "r10")})));
        // When bob exits, the place goes back to cy, the last player still joined, and must show
        // the blue picture, not the red one.
        QCOMPARE(s.label(QStringLiteral("lbl_last_join_player_balance_r10")), QStringLiteral("cy - 2000"));
        for (const QString &place : places) {
            QCOMPARE(s.h.find<AvatarImage>(place)->file(), file);
            QVERIFY(colour_of(place).blue() > 180 && colour_of(place).red() < 80);
        }
    }

    void joins_and_exits_keep_tickets_counters_and_last_join()
    {
        GameSession s;
        QVERIFY(s.ok);
        LoadGameLine load;
        load.states = {"0", "0", "0", "0", "0"};
        QVERIFY(s.play(load.line()));
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_join_game_events"),
                                 {join_record("bob", "r10", "anna", "anna"), join_record("cy", "r10", "`", "anna"),
                                  join_record("bob", "r10", "anna", "anna"), join_record("fun", "r0", "anna", "anna")})));
        GameState &g = s.game();
        // bob's second join adds neither a ticket nor a player: R10 counts bob and cy once each.
        QCOMPARE(g.room(R10).room_tickets, 2);
        QCOMPARE(g.room(R10).room_players, 2);
        QCOMPARE(g.room(R0).room_tickets, 1);
        Tf_my_dashboard *d = s.h.windows().my_dashboard;
        // The repeated bob still counts as a referral and a fan, without earnings.
        QCOMPARE(d->lbl_my_active_referrals->text(), QStringLiteral("Active Referrals: 3"));
        QCOMPARE(d->lbl_earnings_from_my_active_referrals->text(), QStringLiteral("Earnings: 2 tokens"));
        QCOMPARE(d->lbl_my_active_fans->text(), QStringLiteral("Active Fans: 2"));
        QCOMPARE(s.label(QStringLiteral("lbl_last_join_player_balance_r10")), QStringLiteral("cy - 2000"));
        // cy's record carries "`" in the lover field, which the Last Join shows as "-".
        QCOMPARE(s.label(QStringLiteral("lbl_last_join_lover_r10_")), QStringLiteral("-"));
        QCOMPARE(s.label(QStringLiteral("lbl_tickets_r10_")), QStringLiteral("2"));
        QCOMPARE(s.label(QStringLiteral("lbl_winners_r10")), QStringLiteral("16 tokens"));
        QCOMPARE(s.log(R10).count(QStringLiteral("has joined the game!")), 2);

        // Exits during ticket sales refund the ticket (and the referral bonus).
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_exit_game_events"),
                                 {exit_record("cy", "r10", "`", "anna"), exit_record("ghost", "r10", "anna", "anna")})));
        // The exit during sales refunds cy's ticket. ghost was never joined, so its exit changes
        // no counter and writes no log line.
        QCOMPARE(g.room(R10).room_tickets, 1);
        QCOMPARE(g.room(R10).room_players, 1);
        QCOMPARE(d->lbl_my_active_referrals->text(), QStringLiteral("Active Referrals: 1"));
        QCOMPARE(d->lbl_earnings_from_my_active_referrals->text(), QStringLiteral("Earnings: 1 tokens"));
        QCOMPARE(d->lbl_my_active_fans->text(), QStringLiteral("Active Fans: 1"));
        // With cy gone, the Last Join goes back to bob and his lover anna.
        QCOMPARE(s.label(QStringLiteral("lbl_last_join_player_balance_r10")), QStringLiteral("bob - 2000"));
        QCOMPARE(s.label(QStringLiteral("lbl_last_join_lover_r10")), QStringLiteral("anna"));
        QVERIFY(s.log(R10).endsWith(QStringLiteral("'cy' exit game.\r\n")));
        QVERIFY(!s.log(R10).contains(QStringLiteral("'ghost'")));

        // The last player leaves: the Last Join shows the empty look.
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_exit_game_events"), {exit_record("bob", "r10")})));
        QCOMPARE(s.label(QStringLiteral("lbl_last_join_player_balance_r10")), QStringLiteral("-"));
        // The fun player in R0 is not counted, so Real Players drops to 0 once bob leaves.
        QCOMPARE(s.h.windows().main->sb_main->panel(0), QStringLiteral("Real Players: 0"));

        // Once the game runs, an exit keeps the ticket sold.
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_join_game_events"), {join_record("dee", "r25")})));
        QVERIFY(s.play(start_game_line({"1", "1", "1", "1", "1"})));
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_join_game_events"), {join_record("eve", "r25")})));
        // dee bought during sales and eve joined while the game ran; both hold tickets.
        QCOMPARE(g.room(R25).room_tickets, 2);
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_exit_game_events"),
                                 {exit_record("dee", "r25"), exit_record("eve", "r25")})));
        // Exits while the game runs keep both tickets sold, while the player count drops to 0.
        QCOMPARE(g.room(R25).room_tickets, 2);
        QCOMPARE(g.room(R25).room_players, 0);
    }
};

QTEST_MAIN(TestLobby)
#include "test_lobby.moc"
