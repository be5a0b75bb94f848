// Betting on the real table window offscreen: placing, refusing,
// withdrawing, clearing, confirming (with the server's answers), Rebet and
// the round-start and after-game steps.

#include "table_fixture.h"

#include "core/table/bet_texts.h"
#include "ui/net/info_window.h"

#include <QPlainTextEdit>
#include <QTimer>

using namespace dk;
using namespace dk::test;

// Each test builds its own TableFixture and seats a player, with 2000 as the balance when none is
// given (25 placed leaves 1975). The panel's line list is kept in text order: "Red Bet" comes
// before "Straight Up: 17" even when it is placed after it.
class TestTableBetting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void place_straight_up_then_red()
    {
        TableFixture t;
        QVERIFY(t.seat());
        t.click_bet(17);
        QVERIFY(t.dialog->isVisible());
        QCOMPARE(t.dialog->lbl_type_of_bets->text(), QStringLiteral(" Straight Up: 17 "));
        // The check box is set on the click itself, before an amount exists, so a cancelled or
        // refused amount must clear it again.
        QVERIFY(t.box(17)->isChecked()); // checked while its amount is asked for
        t.answer(QStringLiteral("5"));
        QVERIFY(!t.dialog->isVisible());
        t.place(kRedBet, 20);

        QCOMPARE(t.lines(), QStringList({"Red Bet -> 20", "Straight Up: 17 -> 5"}));
        QCOMPARE(t.panel->lbl_current_round_bets->text(), QStringLiteral("Current Round Bets: 25"));
        QCOMPARE(t.panel->lbl_current_round_bets->property("tag").toLongLong(), 25);
        QCOMPARE(t.h.core().bets.round_bets, QStringLiteral("<17>5</17><145>20</145>"));
        // The amounts are 5 + 20 = 25, so the balance drops from 2000 to 1975. round_bets holds
        // the same two bets keyed by code, and the Red Bet uses code 145.
        QCOMPARE(t.h.core().bets.available_balance, 1975);
        QVERIFY(t.box(17)->isChecked());
        QVERIFY(t.box(17)->isVisible());
        QCOMPARE(t.board->bet_amount(17), 5);
        QCOMPARE(t.box(kRedBet)->property("tag").toLongLong(), 20);
        QCOMPARE(t.h.core().bets.bets_state, int(BetsState::Unconfirmed));
        QCOMPARE(t.panel->lbl_current_round_bets_status->text(), QStringLiteral("Bets Unconfirmed"));
        QVERIFY(t.panel->unconfirmed_bets_flash_timer->isActive());
        QCOMPARE(t.panel->unconfirmed_bets_flash_timer->interval(), 10); // 1000 ms at test speed
        QVERIFY(!t.panel->btn_rebet->isVisible());

        // Unchecking a placed bet withdraws it, with its amount.
        QTest::mouseClick(t.box(17), Qt::LeftButton);
        QCOMPARE(t.lines(), QStringList({"Red Bet -> 20"}));
        QCOMPARE(t.h.core().bets.round_bets, QStringLiteral("<145>20</145>"));
        QCOMPARE(t.h.core().bets.available_balance, 1980);
        QVERIFY(!t.box(17)->isChecked());
        QCOMPARE(t.board->bet_amount(17), 0);
    }

    void a_click_anywhere_on_an_outside_field_places_its_bet()
    {
        TableFixture t;
        QVERIFY(t.seat());
        QLabel *red = t.board->findChild<QLabel *>(QStringLiteral("lbl_") + BetCatalogue::instance().bet(kRedBet).key);
        QVERIFY(red);
        // Off the spot in the middle: a corner of the field.
        QTest::mouseClick(red, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QVERIFY(t.dialog->isVisible());
        t.answer(QStringLiteral("20"));
        QCOMPARE(t.lines(), QStringList({"Red Bet -> 20"}));
        // A second click takes it back, as on the spot.
        QTest::mouseClick(red, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QVERIFY(t.lines().isEmpty());
        QCOMPARE(t.h.core().bets.available_balance, 2000);
        // A closed board takes no bet from the field either.
        t.board->setEnabled(false);
        QTest::mouseClick(red, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QVERIFY(!t.dialog->isVisible());
        QVERIFY(t.lines().isEmpty());
    }

    // With balance 24, an amount of 25 is refused with the insufficient balance text. Cancelling
    // with a valid 20 typed shows nothing. Both must leave the balance, the lines and the check
    // box as they were.
    void refusals_data()
    {
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("one over the balance") << qint64(24) << "25" << false
                                              << QStringList{bet_texts::kInsufficientBalance};
        QTest::newRow("cancelled") << qint64(2000) << "20" << true << QStringList{};
    }
    void refusals()
    {
        QFETCH(qint64, balance);
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(QStringList, messages);
        TableFixture t;
        QVERIFY(t.seat(balance));
        t.click_bet(kRedBet);
        if (cancel) {
            t.dialog->e_bet_value->setText(typed);
            QTest::mouseClick(t.dialog->btn_cancel, Qt::LeftButton);
        } else {
            t.answer(typed);
        }
        QCOMPARE(t.informed(), messages);
        QCOMPARE(t.h.core().bets.available_balance, balance);
        QVERIFY(t.lines().isEmpty());
        QVERIFY(!t.box(kRedBet)->isChecked());
        // Once the pointer leaves the board, a check box with no bet is hidden, and the bets state
        // stays None with its status label hidden.
        send_leave(t.board);
        QVERIFY(t.box(kRedBet)->isHidden());
        QCOMPARE(t.h.core().bets.bets_state, int(BetsState::None));
        QVERIFY(t.panel->lbl_current_round_bets_status->isHidden());
    }

    void clear_bet_and_clear_all()
    {
        TableFixture t;
        QVERIFY(t.seat());
        QTest::mouseClick(t.panel->btn_clear_selected_bet, Qt::LeftButton);
        QCOMPARE(t.informed(), QStringList{bet_texts::kNoSelectedBet});

        t.place(1, 3);
        t.place(12, 4);
        t.place(kRedBet, 10);
        // In text order the lines are Red Bet, Straight Up: 1, Straight Up: 12, so index 1 selects
        // the bet on 1. Clearing it hides that box and removes <1> from round_bets.
        t.panel->lb_current_round_bets->setCurrentIndex(t.panel->bet_lines->index(1)); // "Straight Up: 1 -> 3"
        QTest::mouseClick(t.panel->btn_clear_selected_bet, Qt::LeftButton);
        QCOMPARE(t.lines(), QStringList({"Red Bet -> 10", "Straight Up: 12 -> 4"}));
        QCOMPARE(t.h.core().bets.round_bets, QStringLiteral("<12>4</12><145>10</145>"));
        QVERIFY(t.box(1)->isHidden());

        // Clear all returns every amount, 3 + 4 + 10, giving back the full 2000, and resets the
        // state to None.
        QTest::mouseClick(t.panel->btn_clear_all_bets, Qt::LeftButton);
        QVERIFY(t.lines().isEmpty());
        QCOMPARE(t.h.core().bets.available_balance, 2000);
        QCOMPARE(t.panel->lbl_current_round_bets->text(), QStringLiteral("Current Round Bets: 0"));
        QVERIFY(t.box(12)->isHidden() && t.box(kRedBet)->isHidden());
        QCOMPARE(t.h.core().bets.bets_state, int(BetsState::None));
    }

    void confirm_sends_the_bets_and_the_answer_confirms_them()
    {
        TableFixture t;
        QVERIFY(t.seat(2000));
        t.place(17, 5);
        t.place(kRedBet, 20);
        QTest::mouseClick(t.panel->btn_confirm_bets, Qt::LeftButton);
        // The request carries the player's name, the 2000 balance before the bets, and round_bets
        // exactly as built locally.
        QCOMPARE(t.h.server.wait_for_request(QStringLiteral("qz_process_player_bets&")),
                 QStringLiteral("qz_process_player_bets&anna^J77^12^2000^<17>5</17><145>20</145>^1^"));
        // The board and the commands are closed while the answer is awaited. A second click
        // through code must send nothing more, which the single request counted after 20 ms shows.
        QVERIFY(!t.board->isEnabled());
        QVERIFY(t.panel->pnl_bets_commands->isHidden());
        t.panel->btn_confirm_bets->click(); // e.g. its shortcut: nothing goes out twice
        QTest::qWait(20);
        QCOMPARE(t.h.server.requests_starting_with(QStringLiteral("qz_process_player_bets&")).size(), 1);
        // The bets are saved for Rebet under their check boxes' object names, together with their
        // amounts.
        const QList<QPair<QString, qint64>> saved = {
            {QStringLiteral("ck_straight_up_17_"), 5},
            {QStringLiteral("ck_red_1_3_5_7_9_12_14_16_18_19_21_23_25_27_30_32_34_36_"), 20}};
        QCOMPARE(t.h.core().bets.saved_bets, saved);

        t.h.sound.events.clear();
        // An answer of 0 confirms the bets. It stops the unconfirmed flash timer and plays the
        // sequence recorded below.
        t.h.server.send_line(QStringLiteral("qz_process_player_bets_responce&0"));
        QTRY_COMPARE(t.h.core().bets.bets_state, int(BetsState::Confirmed));
        QCOMPARE(t.panel->lbl_current_round_bets_status->text(), QStringLiteral("Bets Confirmed"));
        QVERIFY(t.panel->lbl_current_round_bets_status->isVisible());
        QVERIFY(!t.panel->unconfirmed_bets_flash_timer->isActive());
        QCOMPARE(t.h.sound.events, QStringList({"beep", "stop", "play after_bets_confirmed.wav"}));

        // The next round: confirmed bets leave the board, the money stays
        // with the server, and the set can be placed again.
        t.board->setEnabled(true);
        t.panel->pnl_bets_commands->show();
        // A new round clears the board, but the balance stays at 1975 because the confirmed money
        // is now with the server. The status label is emptied, and Rebet is offered because saved
        // bets exist.
        Q_EMIT t.h.core().game.round_started();
        QVERIFY(t.lines().isEmpty());
        QVERIFY(!t.box(17)->isChecked());
        QVERIFY(t.box(17)->isHidden());
        QCOMPARE(t.h.core().bets.available_balance, 1975);
        QCOMPARE(t.h.core().bets.bets_state, int(BetsState::None));
        QVERIFY(t.panel->lbl_current_round_bets_status->text().isEmpty());
        QVERIFY(t.panel->btn_rebet->isVisible());

        // Rebet places the saved set again with no dialog: 1975 - 25 = 1950. The button then
        // hides, so it cannot be used twice.
        QTest::mouseClick(t.panel->btn_rebet, Qt::LeftButton);
        QVERIFY(!t.dialog->isVisible()); // Rebet never asks
        QCOMPARE(t.h.core().bets.round_bets, QStringLiteral("<17>5</17><145>20</145>"));
        QCOMPARE(t.h.core().bets.available_balance, 1950);
        QVERIFY(!t.panel->btn_rebet->isVisible());
    }

    // Saved bets are placed in order and each is checked against what is left. 20 fits (80 left),
    // 90 does not, 25 fits (55 left), 70 does not. This gives two insufficient balance messages
    // and a balance of 55.
    void rebet_over_the_balance_places_what_fits()
    {
        TableFixture t;
        QVERIFY(t.seat(100));
        t.h.core().bets.saved_bets = {{QStringLiteral("ck_straight_up_3_"), 20},
                                      {QStringLiteral("ck_straight_up_4_"), 90},
                                      {QStringLiteral("ck_straight_up_5_"), 25},
                                      {QStringLiteral("ck_straight_up_6_"), 70}};
        Q_EMIT t.h.core().game.round_started();
        QVERIFY(t.panel->btn_rebet->isVisible());
        QTest::mouseClick(t.panel->btn_rebet, Qt::LeftButton);
        QCOMPARE(t.informed(), QStringList({bet_texts::kInsufficientBalance, bet_texts::kInsufficientBalance}));
        QCOMPARE(t.h.core().bets.round_bets, QStringLiteral("<3>20</3><5>25</5>"));
        QCOMPARE(t.h.core().bets.available_balance, 55);
        QVERIFY(t.box(3)->isVisible() && t.box(5)->isVisible());
        QVERIFY(!t.box(4)->isChecked() && !t.box(6)->isChecked());
    }

    void confirm_without_bets_and_after_the_bets_closed()
    {
        TableFixture t;
        QVERIFY(t.seat());
        QTest::mouseClick(t.panel->btn_confirm_bets, Qt::LeftButton);
        QCOMPARE(t.informed(), QStringList{bet_texts::kNoBets});
        t.place(2, 5);
        // With round_phase set to 2, confirming sends nothing. It withdraws the placed bet
        // instead, returning the 5 so the balance is 2000 again.
        t.h.core().game.round_phase = 2;
        QTest::mouseClick(t.panel->btn_confirm_bets, Qt::LeftButton);
        QVERIFY(t.lines().isEmpty());
        QCOMPARE(t.h.core().bets.available_balance, 2000);
        QVERIFY(t.h.server.requests_starting_with(QStringLiteral("qz_process_player_bets&")).isEmpty());
    }

    // Each non-zero answer code has its own text. All three open the info window as fatal.
    void rejections_are_fatal_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << "1" << bet_texts::kWrongSession;
        QTest::newRow("2") << "2" << bet_texts::kWrongRound;
        QTest::newRow("3") << "3" << bet_texts::kWrongBalance;
    }
    void rejections_are_fatal()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        TableFixture t;
        QVERIFY(t.seat());
        t.place(17, 5);
        QTest::mouseClick(t.panel->btn_confirm_bets, Qt::LeftButton);
        QVERIFY(!t.h.server.wait_for_request(QStringLiteral("qz_process_player_bets&")).isEmpty());
        t.h.server.send_line(QStringLiteral("qz_process_player_bets_responce&") + code);
        Tf_info *info = t.h.windows().info;
        QTRY_VERIFY(info->isVisible());
        QVERIFY(info->fatal());
        QCOMPARE(info->memo_box->toPlainText(), text);
        // After a rejection the state stays Unconfirmed and the board and commands stay closed.
        // Pressing OK on the fatal window terminates the client.
        QCOMPARE(t.h.core().bets.bets_state, int(BetsState::Unconfirmed));
        QVERIFY(!t.board->isEnabled());
        QVERIFY(t.panel->pnl_bets_commands->isHidden());
        QTest::mouseClick(info->btn_ok, Qt::LeftButton);
        QVERIFY(t.h.core().terminated());
    }

    void bets_closing_while_the_amount_is_asked()
    {
        TableFixture t;
        QVERIFY(t.seat());
        t.click_bet(kRedBet);
        // The dialog is still open when the board is disabled. The typed amount must then be
        // rejected, not placed.
        t.board->setEnabled(false); // the round stopped meanwhile
        t.answer(QStringLiteral("20"));
        QVERIFY(!t.dialog->isVisible());
        QCOMPARE(t.dialog->result(), int(QDialog::Rejected));
        QVERIFY(t.lines().isEmpty());
        QCOMPARE(t.h.core().bets.available_balance, 2000);
    }

    void after_game_clears_the_table()
    {
        TableFixture t;
        QVERIFY(t.seat());
        t.place(17, 5);
        // Saved bets, a Rebet offer and an open amount dialog are all set up before after_game
        // fires, to show that after_game clears each of them.
        t.h.core().bets.saved_bets = {{QStringLiteral("ck_straight_up_17_"), 5}};
        t.h.core().bets.rebet_offered = true;
        t.click_bet(20); // the amount dialog is open when the game ends
        QVERIFY(t.dialog->isVisible());
        t.h.core().game.round_phase = 0;
        Q_EMIT t.h.core().game.after_game();
        QVERIFY(!t.dialog->isVisible());
        QVERIFY(t.lines().isEmpty());
        QVERIFY(t.h.core().bets.saved_bets.isEmpty());
        QVERIFY(!t.panel->btn_rebet->isVisible());
        // Every bet code from 0 to kBetCount - 1 must end hidden and unchecked, not just the ones
        // that were used.
        for (int code = 0; code < kBetCount; ++code)
            QVERIFY(t.box(code)->isHidden() && !t.box(code)->isChecked());
    }

    void leaving_the_table_takes_the_bets_back()
    {
        TableFixture t;
        QVERIFY(t.seat());
        t.place(17, 5);
        // withdraw_all_bets is called directly, as leaving the table would call it, and the 5 must
        // come back to the balance.
        t.panel->withdraw_all_bets();
        QVERIFY(t.lines().isEmpty());
        QCOMPARE(t.h.core().bets.available_balance, 2000);
    }
};

QTEST_MAIN(TestTableBetting)
#include "test_table_betting.moc"
