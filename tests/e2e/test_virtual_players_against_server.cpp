// An administrator against the real reference server: the fifty virtual
// players fill a Fun Room game, bet in every round and leave; then any
// player's games window lists the day's game and verifies it in one click.

#include "client_harness.h"
#include "server_steps.h"

#include "core/admin/admin_handlers.h"
#include "core/game/game_state.h"
#include "server/game/game_cycle.h"
#include "server/game_server.h"
#include "ui/admin/admin_module.h"
#include "ui/account/rule_edit.h"
#include "ui/admin/games.h"
#include "ui/rng/game_verification_window.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace dk;

class TestVirtualPlayersAgainstServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fifty_virtual_players_play_a_fun_room_game_that_verifies()
    {
        srv::ServerOptions o;
        o.port = 0;
        o.db_path = QStringLiteral(":memory:");
        o.manual_clock = true;
        o.ticket_ms = o.bet_ms = o.result_ms = o.pause_ms = 1000;
        o.rounds = 2;
        o.min_players = 2;
        o.admin_password = QStringLiteral("boss-secret");
        o.hash_cost = srv::ServerOptions::HashCost::Minimal;
        o.bets_flush_ms = 1;
        o.fixed_numbers = srv::FixedNumbers{214013, 2531011, 1000}; // 11, then 7
        srv::GameServer server(o);
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));

        test::ClientHarness::Options ho;
        ho.connect_to_fake_server = false;
        ho.port = server.port();
        test::ClientHarness h(ho);
        h.write_settings_serial(server.admin_serial());
        ClientCore &core = h.core();
        const Windows &w = h.windows();
        VirtualPlayers &players = core.admin_handlers->virtual_players;
        // Two different bets each: this server refuses a set that names one
        // bet twice, which random draws do now and then.
        players.draw_bet_code = [n = 0]() mutable { return n++ % 156; };


        h.start();
        QTRY_VERIFY_WITH_TIMEOUT(w.login->isVisible(), 10000);
        QTest::keyClicks(w.login->e_password, QStringLiteral("boss-secret"));
        QTest::mouseClick(w.login->btn_login, Qt::LeftButton);
        QTRY_VERIFY(core.dispatcher.game_data_loaded());
        QVERIFY(core.session.is_admin);
        QVERIFY(w.main->tool_visible(w.main->tbtn_admin));

        // The administrator switches the virtual players on.
        QTest::mouseClick(w.main->tbtn_admin, Qt::LeftButton);
        QTRY_VERIFY(w.admin->isVisible());
        w.admin->pgc_admin->setCurrentWidget(w.admin->ts_virtual_players);
        w.admin->ckb_virtual_players->click();
        QTRY_VERIFY(std::all_of(players.players().begin(), players.players().end(),
                                [](const VirtualPlayer &p) { return !p.player_id.isEmpty(); }));

        // The first game (announced at start) passes empty; the next one's
        // announcement brings the fifty in, one a tick.
        QVERIFY(test::advance_to(server, QStringLiteral("announce game")));
        QTRY_VERIFY(!w.admin->ckb_virtual_players->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(players.in_game(), 10000);
        QTRY_VERIFY(std::all_of(players.players().begin(), players.players().end(),
                                [](const VirtualPlayer &p) { return !p.game_entry_id.isEmpty(); }));
        QTRY_COMPARE(core.game.room(R0).players->size(), qsizetype(50));
        const QString game_id = core.game.game_id;

        // They play both rounds of the Fun Room: every stake of round 1
        // (20 + 25 units) leaves every balance.
        QVERIFY(test::advance_to(server, QStringLiteral("start game")));
        QTRY_COMPARE(core.game.room(R0).room_state, QStringLiteral("1"));
        QVERIFY(w.admin->ckb_virtual_players->isEnabled());
        const PlayersList &fun = *core.game.room(R0).players;
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(fun.entries().begin(), fun.entries().end(),
                                             [](const PlayerEntry &e) { return e.balance == 1955; }),
                                 10000);
        QVERIFY(test::advance_to(server, QStringLiteral("close round")));
        QTRY_COMPARE(core.game.last_landed_number, QStringLiteral("11"));
        QVERIFY(test::advance_to(server, QStringLiteral("open round")));
        QTRY_VERIFY(players.bet_timer.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!players.bet_timer.isActive(), 10000);
        QTest::qWait(200);
        QVERIFY(test::advance_to(server, QStringLiteral("close round")));

        // After the game they leave their seats.
        QTRY_COMPARE(core.game.room(R0).room_state, QStringLiteral("2"));
        QTRY_VERIFY(!players.in_game());
        QVERIFY(std::all_of(players.players().begin(), players.players().end(),
                            [](const VirtualPlayer &p) { return p.game_entry_id.isEmpty(); }));

        // The day's games: the played game is listed, and verifies.
        QTest::mouseClick(w.main->tbtn_games, Qt::LeftButton);
        QTRY_VERIFY(w.games->isVisible());
        QTRY_VERIFY(w.games->btn_search_games->isEnabled());
        QTest::mouseClick(w.games->btn_search_games, Qt::LeftButton);
        QTRY_VERIFY(w.games->dbg_games->model()->rowCount() >= 1);
        int row = -1;
        for (int r = 0; r < w.games->dbg_games->model()->rowCount(); ++r) {
            if (core.admin_handlers->games.game(r)->game_id == game_id)
                row = r;
        }
        QVERIFY2(row >= 0, qPrintable(game_id));
        w.games->dbg_games->setCurrentIndex(w.games->dbg_games->model()->index(row, 0));
        QVERIFY(w.games->windowTitle().contains(QStringLiteral("K1: 214013 / K2: 2531011 / Rand Seed: 1000")));
        QTest::mouseClick(w.games->btn_verify_game, Qt::LeftButton);
        QTRY_VERIFY(w.game_verification->isVisible());
        QCOMPARE(w.game_verification->lbl_verify_result->text(), QStringLiteral("All 2 rounds match"));

        // Switched off: the fifty log out with their log lines.
        w.admin->ckb_virtual_players->click();
        QTRY_VERIFY(std::none_of(players.players().begin(), players.players().end(),
                                 [](const VirtualPlayer &p) { return !p.player_id.isEmpty(); }));
    }
};

QTEST_MAIN(TestVirtualPlayersAgainstServer)
#include "test_virtual_players_against_server.moc"
