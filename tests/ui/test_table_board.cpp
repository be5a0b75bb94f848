// The board itself: its controls and names, revealing bets under the
// pointer, the landed-number frame, keyboard betting, and other players'
// bets arriving from the server.

#include "table_fixture.h"

#include "core/game/room_logs.h"
#include "core/table/bet_texts.h"

#include <QFrame>
#include <QSignalSpy>

using namespace dk;
using namespace dk::test;

namespace {

QSet<int> visible_boxes(const TableFixture &t)
{
    QSet<int> codes;
    for (int code = 0; code < kBetCount; ++code) {
        if (t.box(code)->isVisible())
            codes.insert(code);
    }
    return codes;
}

QColor text_colour(QLabel *l)
{
    return l->palette().color(QPalette::WindowText);
}

} // namespace

class TestTableBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void every_control_is_there()
    {
        TableFixture t;
        QVERIFY(t.seat());
        for (const Bet &b : BetCatalogue::instance().bets()) {
            auto *box = t.board->findChild<QCheckBox *>(QStringLiteral("ck_") + b.key);
            QVERIFY2(box, qPrintable(b.key));
            QCOMPARE(box->toolTip(), b.display_name);
            QVERIFY(box->isHidden() && !box->isChecked());
            QCOMPARE(box->property("tag").toLongLong(), 0);
            // Each chip lies on the board, inside the panel.
            QVERIFY(t.board->rect().contains(box->geometry().center()));
        }
        for (int n = 0; n <= 36; ++n) {
            auto *label = t.board->findChild<QLabel *>(QStringLiteral("lbl_straight_up_%1_").arg(n));
            QVERIFY(label);
            QCOMPARE(label->text(), QString::number(n));
            QVERIFY(t.board->findChild<QFrame *>(QStringLiteral("sh_straight_up_%1_").arg(n))->isHidden());
        }
        const QStringList outside = {"Black", "Red", "Even", "Odd", "1 - 18", "19 - 36", "K1", "K2", "K3",
                                     "1st 12", "2nd 12", "3rd 12"};
        for (int code = 144; code <= 155; ++code) {
            auto *label = t.board->findChild<QLabel *>(QStringLiteral("lbl_") + BetCatalogue::instance().bet(code).key);
            QVERIFY(label);
            QCOMPARE(label->text(), outside[code - 144]);
        }
        // The colours of the cells.
        auto background = [&](int n) { return t.board->number_label(n)->palette().color(QPalette::Window); };
        QCOMPARE(background(0), QColor(0x00, 0x80, 0x80));
        QVERIFY(background(32).red() > 150 && background(32).green() < 80);
        QVERIFY(background(17).lightness() < 40);
        // Chips of neighbouring bets never sit on one spot.
        QSet<QPoint> spots;
        for (int code = 0; code < kBetCount; ++code)
            spots.insert(t.box(code)->geometry().center());
        QCOMPARE(spots.size(), kBetCount);
    }

    void pointing_reveals_the_bets_under_it()
    {
        TableFixture t;
        QVERIFY(t.seat());
        send_enter(t.board->number_label(17));
        const QList<int> &covering = BetCatalogue::instance().bets_covering(17);
        QCOMPARE(visible_boxes(t), QSet<int>(covering.begin(), covering.end()));
        QCOMPARE(covering.size(), 17);

        send_enter(t.board->number_label(0));
        QCOMPARE(visible_boxes(t), QSet<int>({0, 37, 38, 39, 119, 120, 156}));

        t.reveal(kRedBet);
        QCOMPARE(visible_boxes(t), QSet<int>({kRedBet}));

        // A bet under the pointer marks its numbers in yellow.
        t.reveal(97); // corner 1-2-4-5
        send_enter(t.box(97));
        for (int n : {1, 2, 4, 5})
            QCOMPARE(text_colour(t.board->number_label(n)), QColor(Qt::yellow));
        QCOMPARE(text_colour(t.board->number_label(3)), QColor(Qt::white));
        send_leave(t.box(97));
        QCOMPARE(text_colour(t.board->number_label(1)), QColor(Qt::white));

        // Placed bets stay; the rest go when the pointer leaves the board.
        t.place(2, 5);
        send_enter(t.board->number_label(30));
        send_leave(t.board);
        QCOMPARE(visible_boxes(t), QSet<int>({2}));
    }

    void landed_number_frame()
    {
        TableFixture t;
        QVERIFY(t.seat());
        auto frame = [&](int n) { return t.board->findChild<QFrame *>(QStringLiteral("sh_straight_up_%1_").arg(n)); };
        t.board->mark_landed_number(QStringLiteral("32"));
        QVERIFY(frame(32)->isVisible());
        QVERIFY(t.board->landed_frame_visible());
        t.board->toggle_landed_frame();
        QVERIFY(!t.board->landed_frame_visible());
        t.board->mark_landed_number(QStringLiteral("0"));
        QVERIFY(frame(0)->isVisible() && frame(32)->isHidden());
        t.board->mark_landed_number(QStringLiteral("`"));
        for (int n = 0; n <= 36; ++n)
            QVERIFY(frame(n)->isHidden());
        t.board->toggle_landed_frame(); // nothing landed: nothing to flash
        QVERIFY(!t.board->landed_frame_visible());
    }

    void keyboard_betting()
    {
        TableFixture t;
        QVERIFY(t.seat(2000));
        t.board->setFocus();
        QTest::keyClick(t.board, Qt::Key_1);
        QTest::keyClick(t.board, Qt::Key_7);
        QCOMPARE(t.board->cursor_code(), 17);
        QVERIFY(t.box(17)->isVisible());
        QCOMPARE(text_colour(t.board->number_label(17)), QColor(Qt::yellow));

        // No amount yet: Enter asks for one, as a click does.
        QTest::keyClick(t.board, Qt::Key_Return);
        QVERIFY(t.dialog->isVisible());
        t.answer(QStringLiteral("5"));
        QCOMPARE(t.h.core().bets.round_bets, QStringLiteral("<17>5</17>"));

        // Right moves onto the split 17-20; Enter places the last amount.
        QTest::keyClick(t.board, Qt::Key_Right);
        const int split = BetCatalogue::instance().code_of_key(u"split_bet_17_20_").value();
        QCOMPARE(t.board->cursor_code(), split);
        QTest::keyClick(t.board, Qt::Key_Return);
        QVERIFY(!t.dialog->isVisible());
        QCOMPARE(t.h.core().bets.round_bets, QStringLiteral("<17>5</17><%1>5</%1>").arg(split));

        // Backspace takes the focused bet back.
        QTest::keyClick(t.board, Qt::Key_Backspace);
        QCOMPARE(t.h.core().bets.round_bets, QStringLiteral("<17>5</17>"));
        QCOMPARE(t.h.core().bets.available_balance, 1995);

        // Down from 17 (middle row) reaches the split 16-17 below it.
        QTest::keyClick(t.board, Qt::Key_1);
        QTest::keyClick(t.board, Qt::Key_7);
        QTest::keyClick(t.board, Qt::Key_Down);
        QCOMPARE(t.board->cursor_code(), BetCatalogue::instance().code_of_key(u"split_bet_16_17_").value());

        // "3", "7" is no number: the cursor goes to 7.
        QTest::keyClick(t.board, Qt::Key_3);
        QTest::keyClick(t.board, Qt::Key_7);
        QCOMPARE(t.board->cursor_code(), 7);

        // Ctrl+Enter confirms, through the same rules as the button.
        QTest::keyClick(t.board, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(t.h.server.wait_for_request(QStringLiteral("qz_process_player_bets&")),
                 QStringLiteral("qz_process_player_bets&anna^J77^12^2000^<17>5</17>^1^"));
        QVERIFY(!t.board->isEnabled());
    }

    void keys_keep_the_limits_and_the_balance()
    {
        TableFixture t;
        QVERIFY(t.seat(40));
        t.board->setFocus();
        t.click_bet(kRedBet);
        t.answer(QStringLiteral("30"));
        // 30 is above the straight-up maximum of 25: Enter asks instead.
        QTest::keyClick(t.board, Qt::Key_5);
        QTest::keyClick(t.board, Qt::Key_Return);
        QVERIFY(t.dialog->isVisible());
        QTest::mouseClick(t.dialog->btn_cancel, Qt::LeftButton);
        QVERIFY(t.h.core().bets.round_bets == QStringLiteral("<145>30</145>"));
        // 30 on black exceeds the 10 left.
        t.board->set_cursor(144);
        QTest::keyClick(t.board, Qt::Key_Return);
        QCOMPARE(t.informed(), QStringList{bet_texts::kInsufficientBalance});
        QCOMPARE(t.h.core().bets.available_balance, 10);
        // Keys do nothing while the board is closed.
        t.board->setEnabled(false);
        t.board->set_cursor(kRedBet);
        QTest::keyClick(t.board, Qt::Key_Backspace);
        QCOMPARE(t.h.core().bets.round_bets, QStringLiteral("<145>30</145>"));
    }

    void other_players_bets()
    {
        TableFixture t;
        QVERIFY(t.seat());
        ClientCore &c = t.h.core();
        c.game.bets_stamp_floor = 100;
        c.game.room(R5).players->append(QStringLiteral("bob"), 2000);
        c.game.room(R5).players->append(QStringLiteral("cy"), 1500);
        c.game.room(R10).players->append(QStringLiteral("bob"), 700);
        QSignalSpy appended(&c.game.logs, &RoomLogs::appended);
        QSignalSpy scrolled(&c.game.logs, &RoomLogs::scroll_requested);
        QSignalSpy leaders(&c.game, &GameState::active_leaders_refresh_requested);
        QSignalSpy players_reset(c.game.room(R5).players, &QAbstractItemModel::modelReset);
        QSignalSpy players_changed(c.game.room(R5).players, &QAbstractItemModel::dataChanged);

        t.h.server.send_line(QStringLiteral(
            "qz_broadcast_players_bets&5&{1}bob~r5~<17>5</17><145>20</145>~100.5{/1}"
            "{2}cy~r5~<3>x</3>~101{/2}"
            "{3}cy~r5~<3>7</3>~99{/3}"
            "{4}cy~r7~<3>7</3>~101{/4}"
            "{5}cy~r5~<0>2</0><94>3</94>~102{/5}"));
        QTRY_COMPARE(scrolled.size(), 1);
        QCOMPARE(appended.size(), 1); // one batch for the whole broadcast
        QCOMPARE(c.game.logs.items(R5),
                 QStringList({"'bob' placed bets: Straight Up: 17->5; Red Bet->20; Total Bets: 25",
                              "'cy' placed bets: Straight Up: 0->2; split Bet: 33,36->3; Total Bets: 5"}));
        QVERIFY(c.game.logs.items(R10).isEmpty());
        QCOMPARE(c.game.room(R5).players->at(0).balance, 1975);
        QCOMPARE(c.game.room(R5).players->at(1).balance, 1495); // the damaged record took nothing
        QCOMPARE(c.game.room(R10).players->at(0).balance, 700);
        // One batch: the list's views hear of the changed rows once, and
        // never read the list anew.
        QCOMPARE(players_changed.size(), 1);
        QCOMPARE(players_reset.size(), 0);
        QCOMPARE(leaders.size(), 1);

        // Nothing to report still renews the views; a short line changes nothing.
        t.h.server.send_line(QStringLiteral("qz_broadcast_players_bets&0&`"));
        QTRY_COMPARE(scrolled.size(), 2);
        QCOMPARE(leaders.size(), 2);
        t.h.server.send_line(QStringLiteral("qz_broadcast_players_bets&x"));
        t.h.server.send_line(QStringLiteral("qz_broadcast_players_bets&1&{1}dee~r5~<1>1</1>~200{/1}"));
        QTRY_COMPARE(scrolled.size(), 3);
        QCOMPARE(c.game.logs.items(R5).size(), 3);
        QCOMPARE(c.game.room(R5).players->size(), 2); // an unlisted player is not added
    }
};

QTEST_MAIN(TestTableBoard)
#include "test_table_board.moc"
