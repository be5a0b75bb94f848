// The rooms' players lists, their leaders and the table's places as the
// broadcasts leave them: after any sequence of game loads, joins, exits,
// bets and winners, every row a list view holds (learnt from the model's
// signals alone) is what reading the list anew shows, a running room's list
// is in the leader order a whole sort gives, and the leaders, the rank and
// the neighbours are those of the list. Also: a broadcast never makes a list
// view start over (its selection stays with its player), a log behind
// another tab catches up when its tab comes to the front, and the tabs are
// not laid out (and painted) again for a label's new text.

#include "game_session.h"
#include "ui/game/room_tabs.h"
#include "view_mirror.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <memory>

using namespace dk;
using namespace dk::test;

namespace {

// Drives a GameSession through named protocol steps and checks, after each step, all five rooms'
// player lists, leader labels and the joined room's table labels. lines_of turns a step name into
// the server lines it stands for. It builds them from the kCodes room codes, players_line's
// generated players and the record helpers, and GameSession::play feeds them to the client. Each
// room's list model is watched from the start by a ViewMirror and by a QAbstractItemModelTester,
// which reports any inconsistent model signal as a QtTest failure. The remaining tests drive
// single widgets: a list view's selection, a hidden room log and a bare RoomTabs.
const std::array<QString, kRoomCount> kCodes = {QStringLiteral("r0"), QStringLiteral("r5"), QStringLiteral("r10"),
                                                QStringLiteral("r25"), QStringLiteral("r100")};

// Builds one players broadcast covering all rooms. p0..p11 go round the five codes by i %
// kRoomCount and lose 10 from 2000 for each step of i % 3. Odd i get the lover "amy" and even i
// get "`". For r5 this gives p1 at 1990, p6 at 2000 and p11 at 1980, plus anna at 2000 added after
// the loop, so two r5 players tie on the top balance.
QString players_line()
{
    QList<QStringList> records;
    for (int i = 0; i < 12; ++i)
        records << player_record(QStringLiteral("p%1").arg(i), kCodes[std::size_t(i % kRoomCount)], 2000 - (i % 3) * 10,
                                 i % 2 ? QStringLiteral("amy") : QStringLiteral("`"));
    records << player_record(QStringLiteral("anna"), QStringLiteral("r5"), 2000);
    return broadcast(QStringLiteral("qz_broadcast_game_players"), records);
}

// The server's lines a step stands for.
QStringList lines_of(const QString &step)
{
    // Both load steps send the game-load line first and the players broadcast after it; they
    // differ only in filling every room state with "1" ("load") or "0" ("load-sales").
    if (step == u"load" || step == u"load-sales") {
        LoadGameLine load;
        load.states.fill(step == u"load" ? QStringLiteral("1") : QStringLiteral("0"));
        // One count per room in kCodes order: r0, r5 and r10 get 3, r25 and r100 get 2.
        load.players = {3, 3, 3, 2, 2};
        load.round = 3;
        load.phase = 1;
        load.bet_seconds = 900;
        return {load.line(), players_line()};
    }
    // Only the join response; the test sets joined_room to r5 itself before playing this step.
    if (step == u"seat")
        return {QStringLiteral("qz_join_game_responce&0&E5&95")};
    // Edge cases for the join handler: p1 is already listed in r5, zed and Zed differ only in
    // case, and xx names a room code that no tab has.
    if (step == u"join")
        return {broadcast(QStringLiteral("qz_broadcast_join_game_events"),
                          {join_record("zed", "r5", "amy"), join_record("p1", "r5"), join_record("bob", "r5"),
                           join_record("ann", "r10"), join_record("Zed", "r5"), join_record("xx", "r99")})};
    // p6 is listed in r5, ghost is in no list, zed is in r5 only if a join step ran earlier, and
    // p2 sits in r10 because 2 % 5 picks r10 in players_line.
    if (step == u"exit")
        return {broadcast(QStringLiteral("qz_broadcast_exit_game_events"),
                          {exit_record("p6", "r5"), exit_record("ghost", "r5"), exit_record("zed", "r5"),
                           exit_record("p2", "r10")})};
    // Each record is name, room, bets and a timestamp; bets for p1, anna and p11 reach r5, anna's
    // record holds two bets, and p5's amount "x" is not a number.
    if (step == u"bets")
        return {broadcast(QStringLiteral("qz_broadcast_players_bets"),
                          {{"p1", "r5", "<17>10</17>", "1765541299.5"},
                           {"anna", "r5", "<145>20</145><3>5</3>", "1765541299.6"},
                           {"p11", "r5", "<1>10</1>", "1765541299.7"},
                           {"p0", "r0", "<2>30</2>", "1765541200"}, // stale: below the floor
                           {"p5", "r0", "<2>x</2>", "1765541299.8"}})};
    // newcomer is in no list, p1 wins 0, and p3 is in r25, so one broadcast touches two rooms and
    // an unknown player.
    if (step == u"winners")
        return {broadcast(QStringLiteral("qz_broadcast_round_winners"),
                          {win_record("p6", "r5", 70, 2060), win_record("anna", "r5", 35, 2050),
                           win_record("newcomer", "r5", 10, 1990), win_record("p3", "r25", 5, 1995),
                           win_record("p1", "r5", 0, 1990)})};
    if (step == u"start")
        return {start_game_line({"1", "1", "1", "1", "1"})};
    // A game-over line for r5 alone; the leader checks skip this step.
    if (step == u"over")
        return {QStringLiteral("qz_end_game&r5&0&2&Over&0&p6&`&2060&10&anna&`&2050&5&p1&`&1990&2")};
    if (step == u"before")
        return {BeforeGameLine().line()};
    return {};
}

// Text a place label is expected to hold: "name - balance" for a row of the list, "-" for a
// negative row or one past the end. For p6 at 2000 it gives "p6 - 2000"; asking for row 2 of a
// two-player list gives "-".
QString place_text(const PlayersList &list, qsizetype row)
{
    if (row < 0 || row >= list.size())
        return QStringLiteral("-");
    return list.at(row).name + QStringLiteral(" - ") + QString::number(list.at(row).balance);
}

} // namespace

class TestLobbyLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is a sequence of step names passed to lines_of; "seat" marks r5 as joined and
    // "before" announces a new game.
    void every_row_shows_what_a_full_rebuild_shows_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("a running game") << QStringList{"load", "seat", "bets", "winners", "bets", "winners"};
        QTest::newRow("ticket sales") << QStringList{"load-sales", "seat", "join", "exit", "join", "start", "bets"};
        QTest::newRow("joins and exits in a running game")
            << QStringList{"load", "seat", "join", "winners", "exit", "bets", "join", "winners"};
        QTest::newRow("the game data twice") << QStringList{"load", "seat", "winners", "load", "bets", "winners"};
        QTest::newRow("a room's game over") << QStringList{"load", "seat", "winners", "over", "winners", "bets"};
        QTest::newRow("the next game") << QStringList{"load", "seat", "winners", "before", "join", "load", "winners"};
        QTest::newRow("nobody seated") << QStringList{"load", "bets", "join", "winners", "exit"};
    }
    void every_row_shows_what_a_full_rebuild_shows()
    {
        QFETCH(QStringList, steps);
        GameSession s;
        QVERIFY(s.ok);
        // Mirrors and testers are attached before any line is played, so they see every signal
        // from the empty models onward, which a mirror learning from signals alone needs.
        std::array<std::unique_ptr<ViewMirror>, kRoomCount> views;
        std::array<std::unique_ptr<QAbstractItemModelTester>, kRoomCount> testers;
        for (int i = 0; i < kRoomCount; ++i) {
            QAbstractItemModel *model = s.tab(i).lb_players_balance->model();
            views[std::size_t(i)] = std::make_unique<ViewMirror>(model);
            testers[std::size_t(i)] = std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        }
        // Counts the "before" steps; each of them, and nothing else, must reset every room's view
        // once.
        int new_games = 0;
        for (const QString &step : steps) {
            // Marks r5 as the joined room before its join response is played; the table checks
            // below follow that room.
            if (step == u"seat")
                s.game().joined_room = QStringLiteral("r5");
            new_games += step == u"before" ? 1 : 0;
            QVERIFY(s.play(lines_of(step)));
            // Steps whose lines re-rank the lists; the seat response, the game-over line and the
            // announcement do not.
            const bool refreshes = step != u"seat" && step != u"over" && step != u"before";
            for (int i = 0; i < kRoomCount; ++i) {
                const RoomRecord &r = s.game().room(i);
                const PlayersList &list = *r.players;
                const QString code = kCodes[std::size_t(i)];
                ViewMirror &view = *views[std::size_t(i)];
                QCOMPARE(view.rows(), view.fresh_rows());
                QVERIFY(view.places_agree());
                // A reset must happen exactly once per "before" step, so a refresh that rebuilt a
                // model through a reset would fail here even if its rows ended right.
                QCOMPARE(view.resets, new_games);
                // The leaders follow the broadcasts that refresh them; the
                // announcement of a game empties the lists and leaves the
                // last leaders until then.
                if (!r.is_active() || !refreshes)
                    continue;
                // The list must already be in leader order: a stable sort by leader_order_before
                // must change nothing, so ties such as p6 and anna at 2000 may stand in either
                // order but must not be reordered by the sort.
                QList<PlayerEntry> sorted = list.entries();
                std::stable_sort(sorted.begin(), sorted.end(), leader_order_before);
                for (qsizetype k = 0; k < sorted.size(); ++k)
                    QCOMPARE(list.at(k).name, sorted[k].name);
                // Checks the top three places in both label copies: for r5, lbl_balance_kp1_r5 to
                // lbl_balance_kp3_r5, and the same names with a trailing underscore. A room with
                // fewer than three players shows "-" in its missing places.
                for (int k = 0; k < 3; ++k) {
                    const QString name = QStringLiteral("lbl_balance_kp%1_%2").arg(k + 1).arg(code);
                    QCOMPARE(s.label(name), place_text(list, k));
                    QCOMPARE(s.label(name + u'_'), place_text(list, k));
                }
            }
            // The table follows the joined room while its game is on.
            if (step == u"seat") {
                // Seated, the rank reads 0 until the next leader refresh.
                QCOMPARE(s.table().lbl_my_rank->text(), QStringLiteral("0"));
            } else if (const RoomRecord *joined = s.game().joined_record(); joined && joined->is_active()) {
                // index_of gives -1 when anna is not in the joined room's list, so the rank then
                // reads "0" and the neighbour checks are skipped.
                const qsizetype at = joined->players->index_of(QStringLiteral("anna"));
                QCOMPARE(s.table().lbl_my_rank->text(), QString::number(at + 1));
                QCOMPARE(s.label(QStringLiteral("lbl_balance_kp1_r")), place_text(*joined->players, 0));
                if (at >= 0) {
                    QCOMPARE(s.label(QStringLiteral("lbl_top_neighbor_balance_r")),
                             at >= 1 ? place_text(*joined->players, at - 1) : QStringLiteral("-"));
                    // The bottom neighbour is bounded by the room's room_players count, not by the
                    // list's size.
                    QCOMPARE(s.label(QStringLiteral("lbl_bottom_neighbor_balance_r")),
                             at + 1 < joined->room_players ? place_text(*joined->players, at + 1) : QStringLiteral("-"));
                }
            }
        }
    }

    void a_list_keeps_its_selected_player_through_broadcasts()
    {
        GameSession s;
        QVERIFY(s.ok);
        QVERIFY(s.play(lines_of(QStringLiteral("load"))));
        QListView *view = s.tab(R5).lb_players_balance;
        const int row = int(s.game().room(R5).players->index_of(QStringLiteral("p11")));
        QVERIFY(row >= 0);
        // Selects p11 and moves the scroll bar to its end before the room is re-ranked under it.
        view->setCurrentIndex(view->model()->index(row, 0));
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        // Bets and winners re-rank the room under the selection.
        QVERIFY(s.play(lines_of(QStringLiteral("bets"))));
        QVERIFY(s.play(lines_of(QStringLiteral("winners"))));
        // Qt::UserRole holds the player's name, so this checks that the current index moved with
        // p11 rather than staying on its old row.
        QCOMPARE(view->currentIndex().data(Qt::UserRole).toString(), QStringLiteral("p11"));
        // Exactly one selected index: the moves neither dropped nor duplicated the selection.
        QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(view->selectionModel()->selectedIndexes().first().data(Qt::UserRole).toString(), QStringLiteral("p11"));
    }

    void a_log_behind_another_tab_catches_up_when_shown()
    {
        GameSession s;
        QVERIFY(s.ok);
        Tf_main *main = s.h.windows().main;
        // The window is shown and exposed so that the tabs are really in front or behind when the
        // broadcasts arrive.
        main->resize(1000, 700);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(s.play(lines_of(QStringLiteral("load-sales"))));
        // After the load the all-rooms page is in front, so r0's page and its log are behind it.
        QCOMPARE(s.rooms().pgc_rooms->currentWidget(), s.rooms().ts_all_rooms);
        QList<QStringList> joins;
        // 600 join records for r0 make a long log, so the lag of the widget behind the stored log
        // is visible.
        for (int i = 0; i < 600; ++i)
            joins << join_record(QStringLiteral("j%1").arg(i), QStringLiteral("r0"));
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_join_game_events"), joins)));
        QPlainTextEdit *log = s.tab(R0).game_log;
        // The stored log uses CRLF line ends while QPlainTextEdit reports LF, so they are aligned
        // before comparing.
        const QString expected = s.log(R0).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QVERIFY(log->toPlainText() != expected);
        // Behind the other page, the widget has not taken the new texts; they wait in the tab's
        // queue.
        QVERIFY(s.tab(R0).log_texts_waiting() > 0);

        s.rooms().pgc_rooms->setCurrentIndex(R0);
        // QTRY_COMPARE lets the catch-up finish over several event-loop passes.
        QTRY_COMPARE(log->toPlainText(), expected);
        QCOMPARE(s.tab(R0).log_texts_waiting(), 0);
        // The caught-up log ends scrolled to its last line.
        QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
        // In front, a log takes its texts at once.
        QVERIFY(s.play(broadcast(QStringLiteral("qz_broadcast_exit_game_events"), {exit_record("j3", "r0")})));
        QVERIFY(log->toPlainText().endsWith(QStringLiteral("'j3' exit game.\n")));
    }

    // A label's new text inside a page leaves the tabs as they are (their bar
    // is not painted again); a page that needs more room still gets it.
    void the_room_tabs_lay_out_again_only_for_a_new_size()
    {
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *tabs = new RoomTabs(&window);
        outer->addWidget(tabs);
        auto *page = new QWidget;
        auto *inner = new QVBoxLayout(page);
        auto *label = new QLabel(QStringLiteral("Balance: 2000"), page);
        auto *grows = new QWidget(page);
        inner->addWidget(label);
        inner->addWidget(grows);
        tabs->addTab(page, QStringLiteral("Room 5"));
        window.resize(320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Counts paint events reaching the tab bar without consuming them, since the filter
        // returns false.
        struct Paints : QObject {
            int n = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                n += e->type() == QEvent::Paint;
                return false;
            }
        } bar_paints;
        tabs->tabBar()->installEventFilter(&bar_paints);
        // The 50 ms wait lets the first show's paints pass before the count is cleared.
        QTest::qWait(50);
        bar_paints.n = 0;

        label->setText(QStringLiteral("Balance: 1995"));
        QTest::qWait(50);
        QCOMPARE(bar_paints.n, 0);
        QCOMPARE(label->text(), QStringLiteral("Balance: 1995"));

        // A minimum size larger than the 320 by 240 window forces a new layout; the QTRY checks
        // wait for it to reach the window and the page.
        grows->setMinimumSize(600, 400);
        QTRY_VERIFY(window.minimumSize().width() >= 600);
        QTRY_VERIFY(page->width() >= 600 && page->height() >= 400);
    }
};

QTEST_MAIN(TestLobbyLists)
#include "test_lobby_lists.moc"
