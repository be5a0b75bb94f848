// One-click verification from the after-game log, and the RNG tester's
// choice of watched games: a client watches a game's rounds, the numbers are
// published, and what it saw is compared with the generator.

#include "game_session.h"

#include "core/admin/admin_handlers.h"
#include "ui/rng/game_verification_window.h"
#include "ui/rng/rng_tester.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace dk;
using namespace dk::test;

// Each slot is one Qt Test case with its own GameSession. The first case runs once per data row.
class TestGameVerification : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two rows differ only in the number the client saw in round 2: the published 7, or an 8 that
    // does not match.
    void the_after_game_log_verifies_what_the_client_saw_data()
    {
        QTest::addColumn<QString>("second_number");
        QTest::addColumn<QString>("result");
        // K1 = 214013, K2 = 2531011, seed 1000 give 11, then 7.
        QTest::newRow("as published") << QStringLiteral("7") << QStringLiteral("All 2 rounds match");
        QTest::newRow("a round landed elsewhere")
            << QStringLiteral("8") << QStringLiteral("Round 2 differs: this client saw 8, the generator gives 7");
    }
    // A game watched from its load to its after-game line offers a verify button, whose window
    // compares the watched numbers with the generator's.
    void the_after_game_log_verifies_what_the_client_saw()
    {
        QFETCH(QString, second_number);
        QFETCH(QString, result);
        GameSession s;
        QVERIFY(s.ok);
        LoadGameLine load;
        load.game_id = QStringLiteral("G-7");
        QVERIFY(s.play(load.line()));
        RoomTab &fun = s.tab(R0);
        // The button stays hidden while the game runs, and also after it ends, until the
        // parameters arrive.
        QVERIFY(fun.btn_verify_game->isHidden());
        QVERIFY(s.play({QStringLiteral("qz_round_start&1"), QStringLiteral("qz_round_stop&1&11"),
                        QStringLiteral("qz_round_start&2"), QStringLiteral("qz_round_stop&2&") + second_number,
                        QStringLiteral("qz_end_game&r0&0&2&Over&0&`&`&0&0&`&`&0&0&`&`&0&0")}));
        QVERIFY(fun.btn_verify_game->isHidden());
        // The parameters are K1, K2 and the seed, followed by the numbers the client saw.
        QVERIFY(s.play(QStringLiteral("qz_after_game&214013&2531011&1000&11,") + second_number));
        QVERIFY(!fun.btn_verify_game->isHidden());
        // Rooms whose game did not end here offer nothing.
        QVERIFY(s.tab(R5).btn_verify_game->isHidden());

        fun.btn_verify_game->click();
        Tf_game_verification &v = *s.h.windows().game_verification;
        QVERIFY(v.isVisible());
        QCOMPARE(v.lbl_verify_result->text(), result);
        QCOMPARE(v.windowTitle(), QStringLiteral("Verify Game | Game Id: G-7"));
        // The window lists the generator's numbers, so they start with 11,7 even in the row where
        // the client saw 8.
        QVERIFY(v.m_verify_numbers->toPlainText().startsWith(QStringLiteral("11,7")));

        // The next game's announcement takes the button away with the log.
        QVERIFY(s.play(BeforeGameLine{}.line()));
        QVERIFY(fun.btn_verify_game->isHidden());
    }

    // The tester's game list offers only journaled games that have both rounds and parameters, and
    // it refreshes while the window is open.
    void the_rng_tester_loads_a_watched_game()
    {
        GameSession s;
        QVERIFY(s.ok);
        AdminHandlers &admin = *s.h.core().admin_handlers;
        admin.journal.record_round(QStringLiteral("G-1"), 1, QStringLiteral("11"));
        admin.journal.record_parameters(QStringLiteral("G-1"), QStringLiteral("214013"), QStringLiteral("2531011"),
                                        QStringLiteral("1000"));
        admin.journal.record_round(QStringLiteral("G-2"), 1, QStringLiteral("5")); // still running
        Tf_rng_tester &rng = *s.h.windows().rng_tester;
        rng.show();
        // The count is 2: the first entry plus G-1, the only game with parameters. G-2 has rounds
        // only.
        QCOMPARE(rng.cmb_load_game->count(), 2);
        QVERIFY(rng.cmb_load_game->itemText(1).startsWith(QStringLiteral("G-1")));

        admin.journal.record_parameters(QStringLiteral("G-2"), QStringLiteral("1"), QStringLiteral("0"),
                                        QStringLiteral("0"));
        // Adding parameters to G-2 lists it without reopening the window.
        QCOMPARE(rng.cmb_load_game->count(), 3);
        const int g1 = rng.cmb_load_game->findData(QStringLiteral("G-1"));
        QVERIFY(g1 > 0);
        rng.cmb_load_game->setCurrentIndex(g1);
        // setCurrentIndex does not emit activated, which Qt emits only on user selection, so the
        // signal is sent by hand to load the game.
        Q_EMIT rng.cmb_load_game->activated(g1);
        QCOMPARE(rng.e_k1->text(), QStringLiteral("214013"));
        QCOMPARE(rng.e_randseed->text(), QStringLiteral("1000"));
        QCOMPARE(rng.windowTitle(), QStringLiteral("RNG Tester | Game Id: G-1"));
    }
};

QTEST_MAIN(TestGameVerification)
#include "test_game_verification.moc"
