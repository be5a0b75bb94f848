// A new player against the real reference server: the client's windows are
// driven as a person would (typing, clicking), the server's schedule is
// stepped by the test. Registration, login, joining the Fun Room, a bet that
// the server confirms, round results, the game's end and its saved log.

#include "client_harness.h"
#include "server_steps.h"

#include "core/game/game_state.h"
#include "server/game/game_cycle.h"
#include "server/game_server.h"
#include "ui/account/my_account.h"
#include "ui/account/referral.h"
#include "ui/account/rule_edit.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/rng/rng_tester.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"
#include "ui/table/bet_check_box.h"
#include "ui/table/bets_panel.h"
#include "ui/table/board_panel.h"
#include "ui/table/enter_bet.h"
#include "ui/table/roulette_window.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace dk;

namespace {

srv::ServerOptions quick_server()
{
    srv::ServerOptions o;
    o.port = 0;
    o.db_path = QStringLiteral(":memory:");
    o.manual_clock = true; // the test steps the schedule
    o.hash_cost = srv::ServerOptions::HashCost::Minimal;
    // The published generator with seed 1000 lands 11, then 7.
    o.fixed_numbers = srv::FixedNumbers{214013, 2531011, 1000};
    return test::two_quick_rounds(o);
}

void point_at(QWidget *w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestPlayAgainstServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_new_player_plays_a_whole_game()
    {
        srv::GameServer server(quick_server());
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));

        test::ClientHarness::Options ho;
        ho.connect_to_fake_server = false;
        ho.port = server.port();
        ho.search_sn_wait_ms = 300;
        test::ClientHarness h(ho);
        ClientCore &core = h.core();
        const Windows &w = h.windows();


        h.start();

        // A new machine: the server knows no serial number, so a referral code.
        QTRY_VERIFY_WITH_TIMEOUT(w.referral->isVisible(), 10000);
        QTest::keyClicks(w.referral->e_referral_code, server.house_code());
        QTest::mouseClick(w.referral->btn_send, Qt::LeftButton);

        QTRY_VERIFY(w.my_account->isVisible());
        QTest::keyClicks(w.my_account->e_player_name, QStringLiteral("neo"));
        QTest::keyClicks(w.my_account->e_password, QStringLiteral("matrix1"));
        QTest::keyClicks(w.my_account->e_retype_password, QStringLiteral("matrix1"));
        QTest::keyClicks(w.my_account->e_email, QStringLiteral("neo@example.org"));
        QTest::mouseClick(w.my_account->btn_send, Qt::LeftButton);

        QTRY_VERIFY(w.login->isVisible());
        QVERIFY(!core.session.serial_number.isEmpty());
        QTest::keyClicks(w.login->e_password, QStringLiteral("matrix1"));
        QTest::mouseClick(w.login->btn_login, Qt::LeftButton);
        QTRY_VERIFY(w.main->isEnabled());
        QCOMPARE(core.session.my_player_name, QStringLiteral("neo"));

        // The game data arrives on its own; the Fun Room sells tickets.
        QTRY_VERIFY(core.dispatcher.game_data_loaded());
        QTRY_COMPARE(core.game.room(R0).room_state, QStringLiteral("0"));
        auto *join = h.find<QPushButton>(QStringLiteral("btn_join_game_r0"));
        QVERIFY(join);
        join->click();
        QTRY_VERIFY(w.game_entry_confirmation->isVisible());
        QTest::mouseClick(w.game_entry_confirmation->btn_continue_with_the_game, Qt::LeftButton);
        QTRY_VERIFY(w.roulette->isVisible());
        QTRY_COMPARE(core.game.joined_room, QStringLiteral("r0"));
        QVERIFY(!core.game.my_entry_id.isEmpty());

        // The game starts and round 1 opens for bets.
        QVERIFY(test::advance_to(server, QStringLiteral("start game")));
        QTRY_COMPARE(core.game.round_phase, 1);
        auto *board = w.roulette->findChild<BoardPanel *>();
        QTRY_VERIFY(board->isEnabled());

        // 5 on straight up 7: point at 7, click its chip spot, type the amount.
        point_at(board->number_label(7));
        BetCheckBox *seven = board->bet_box(7);
        QVERIFY(seven->isVisible());
        QTest::mouseClick(seven, Qt::LeftButton);
        QTRY_VERIFY(w.enter_bet->isVisible());
        w.enter_bet->e_bet_value->selectAll();
        QTest::keyClicks(w.enter_bet->e_bet_value, QStringLiteral("5"));
        QTest::mouseClick(w.enter_bet->btn_ok, Qt::LeftButton);
        QTRY_COMPARE(core.bets.round_bets, QStringLiteral("<7>5</7>"));
        auto *panel = w.roulette->findChild<BetsPanel *>();
        QTest::mouseClick(panel->btn_confirm_bets, Qt::LeftButton);
        QTRY_COMPARE(core.bets.bets_state, 1);
        QCOMPARE(panel->lbl_current_round_bets_status->text(), QStringLiteral("Bets Confirmed"));

        // Round 1 lands 11: the straight up on 7 loses.
        QVERIFY(test::advance_to(server, QStringLiteral("close round")));
        QTRY_COMPARE(core.game.last_landed_number, QStringLiteral("11"));
        QTRY_COMPARE(core.game.round_win_status, 2);
        QCOMPARE(core.bets.available_balance, 1995);

        // Round 2 lands 7: the same bet again, by Rebet, and it wins 35 to 1.
        QVERIFY(test::advance_to(server, QStringLiteral("open round")));
        QTRY_COMPARE(core.game.round_phase, 1);
        QTRY_VERIFY(panel->btn_rebet->isVisible());
        QTest::mouseClick(panel->btn_rebet, Qt::LeftButton);
        QTRY_COMPARE(core.bets.round_bets, QStringLiteral("<7>5</7>"));
        QTest::mouseClick(panel->btn_confirm_bets, Qt::LeftButton);
        QTRY_COMPARE(core.bets.bets_state, 1);
        QVERIFY(test::advance_to(server, QStringLiteral("close round")));
        QTRY_COMPARE(core.game.last_landed_number, QStringLiteral("7"));
        QTRY_COMPARE(core.game.round_win_status, 1);
        QTRY_COMPARE(w.roulette->lbl_winning_status->text(), QStringLiteral("You Win"));
        QCOMPARE(w.roulette->lbl_balance->text(), QStringLiteral("2170"));

        // That was the last round: the game ends, its numbers are published
        // and every finished room's log is saved.
        QTRY_COMPARE(core.game.room(R0).room_state, QStringLiteral("2"));
        const QString game_id = core.game.game_id;
        QVERIFY(!game_id.isEmpty());
        const QString log_file = core.session.logs_folder + game_id + QStringLiteral("_R0.log");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log_file), 10000);
        QFile file(log_file);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString log = QString::fromLatin1(file.readAll());
        // A win returns the stake with the payout: 5 at 35 to 1 brings 180.
        QVERIFY(log.contains(QStringLiteral("'neo' wins 180")));
        QVERIFY(log.contains(QStringLiteral("Game Over: ")));
        QVERIFY(log.contains(QStringLiteral("K1=214013\r\nK2=2531011\r\nRand Seed=1000\r\n")));
        QVERIFY(log.contains(QStringLiteral("Note: RNG Tester can prove the game was fair and random.")));
        QCOMPARE(w.rng_tester->windowTitle(), QStringLiteral("RNG Tester | Game Id: ") + game_id);
        QTRY_COMPARE(w.roulette->lbl_round_info_top->text(), QStringLiteral("Game Over | Keepers Mode"));
        QCOMPARE(w.roulette->lbl_round_info_bottom->text(), QStringLiteral("You can quit the roulette table now"));
    }
};

QTEST_MAIN(TestPlayAgainstServer)
#include "test_play_against_server.moc"
