// The round's bets as the bet book keeps them: placing order, sorted lines,
// the total, the available balance, the bet state and the Rebet offer.

#include "core/session/client_core.h"
#include "core/table/bet_book.h"
#include "core/table/table_handlers.h"

#include <QSignalSpy>
#include <QTest>

using namespace dk;

namespace {

// Fixture owning a whole ClientCore built with a recording sound sink and fixed machine ids. book
// and bets are references into it, declared after core so that core is constructed first, and they
// live exactly as long as the fixture.
struct Core {
    RecordingSound sound;
    FixedMachineIds ids{QStringLiteral("B"), QStringLiteral("D")};
    ClientCore core{ClientSettings{}, sound, ids};
    BetBook &book = core.table_handlers->book();
    BetsState &bets = core.bets;
};

// Code 145 is the Red Bet in the catalogue, which is why its line prints as "Red Bet".
constexpr int kRed = 145;

} // namespace

class TestBetBook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // round_bets keeps placing order (17 before 145), while bet_lines lists Red before Straight
    // Up. The total is 5 + 20 = 25 and the balance drops to 2000 - 25 = 1975. Each successful
    // place emits changed once, and placing a code that is already on the board is refused as
    // AlreadyPlaced.
    void placing_keeps_order_lines_total_and_balance()
    {
        Core c;
        c.bets.available_balance = 2000;
        QSignalSpy changed(&c.bets, &BetsState::changed);
        QCOMPARE(c.book.place(17, 5), PlaceOutcome::Placed);
        QCOMPARE(c.book.place(kRed, 20), PlaceOutcome::Placed);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(c.bets.round_bets, QStringLiteral("<17>5</17><145>20</145>"));
        QCOMPARE(c.book.bet_lines(), QStringList({"Red Bet -> 20", "Straight Up: 17 -> 5"}));
        QCOMPARE(c.book.round_total_caption(), QStringLiteral("Current Round Bets: 25"));
        QCOMPARE(c.bets.available_balance, 1975);
        QCOMPARE(c.bets.bets_state, int(BetsState::Unconfirmed));
        QCOMPARE(c.book.place(17, 5), PlaceOutcome::AlreadyPlaced);
    }

    // The balance field reads 2005 although available_balance is 1980 after placing 25, so the
    // request reports the available balance plus the round's total. Name, entry id and round
    // number are sent as set, separated by carets, followed by round_bets in placing order.
    void request_line()
    {
        Core c;
        c.core.session.my_player_name = QStringLiteral("anna");
        c.core.game.my_entry_id = QStringLiteral("J77");
        c.core.game.current_round = 12;
        c.bets.available_balance = 2005;
        c.book.place(17, 5);
        c.book.place(kRed, 20);
        QCOMPARE(c.book.bets_request(),
                 QStringLiteral("qz_process_player_bets&anna^J77^12^2005^<17>5</17><145>20</145>^1^"));
    }

    // From the default balance of 2000, the two bets leave 1993. Withdrawing code 1 refunds its 3,
    // giving 1996, and the total is recomputed to 4. A second withdraw of the same code returns
    // false, and removing the last bet returns the state to None with the full 2000 back.
    void withdrawing_one_bet_leaves_the_others()
    {
        Core c;
        c.book.place(1, 3);
        c.book.place(12, 4);
        QVERIFY(c.book.withdraw(1));
        QCOMPARE(c.bets.round_bets, QStringLiteral("<12>4</12>"));
        QCOMPARE(c.book.bet_lines(), QStringList({"Straight Up: 12 -> 4"}));
        QCOMPARE(c.bets.round_total, 4);
        QCOMPARE(c.bets.available_balance, 1996);
        QVERIFY(!c.book.withdraw(1));
        QVERIFY(c.book.withdraw(12));
        QCOMPARE(c.bets.bets_state, int(BetsState::None));
        QCOMPARE(c.bets.available_balance, 2000);
    }

    // An amount above the balance (25 > 24) and a zero amount are both refused without touching
    // the balance, placed or the state. An amount equal to the balance is accepted and leaves
    // exactly 0.
    void refusals_change_nothing()
    {
        Core c;
        c.bets.available_balance = 24;
        QCOMPARE(c.book.place(3, 25), PlaceOutcome::InsufficientBalance);
        QCOMPARE(c.book.place(3, 0), PlaceOutcome::Declined);
        QCOMPARE(c.bets.available_balance, 24);
        QVERIFY(c.bets.placed.isEmpty());
        QCOMPARE(c.bets.bets_state, int(BetsState::None));
        QCOMPARE(c.book.place(3, 24), PlaceOutcome::Placed);
        QCOMPARE(c.bets.available_balance, 0);
    }

    // Once the state is Confirmed, withdraw keeps the 10 already taken, so the balance stays at
    // 2000 - 10 = 1990, and the state remains Confirmed.
    void confirmed_bets_are_not_refunded()
    {
        Core c;
        c.book.place(3, 10);
        c.bets.bets_state = BetsState::Confirmed;
        c.book.withdraw(3);
        QCOMPARE(c.bets.available_balance, 1990);
        QCOMPARE(c.bets.bets_state, int(BetsState::Confirmed));
    }

    // Phase and state are raw ints. By the row names, phase 2 is closed, 1 open and 0 no round,
    // and state 2 is unconfirmed, 1 confirmed and 0 none. Only an open round with unconfirmed bets
    // sends. A closed round clears everything even when bets are unconfirmed, and with no round
    // the result is Nothing.
    void confirm_action_follows_phase_and_state_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("action");
        QTest::newRow("closed") << 2 << 2 << int(ConfirmAction::ClearAll);
        QTest::newRow("open, unconfirmed") << 1 << 2 << int(ConfirmAction::Send);
        QTest::newRow("open, none") << 1 << 0 << int(ConfirmAction::NoBets);
        QTest::newRow("open, confirmed") << 1 << 1 << int(ConfirmAction::NoBets);
        QTest::newRow("no round") << 0 << 2 << int(ConfirmAction::Nothing);
    }
    void confirm_action_follows_phase_and_state()
    {
        QFETCH(int, phase);
        QFETCH(int, state);
        QFETCH(int, action);
        Core c;
        c.core.game.round_phase = phase;
        c.bets.bets_state = state;
        QCOMPARE(int(c.book.confirm_action()), action);
    }

    // A round start after confirmation empties placed, round_bets and the total without refunding,
    // so the balance stays at 1995. The state falls back to None, and with saved bets present the
    // Rebet offer is raised.
    void round_start_clears_confirmed_bets_without_refund()
    {
        Core c;
        c.book.place(17, 5);
        c.bets.saved_bets = {{QStringLiteral("ck_straight_up_17_"), 5}};
        c.bets.bets_state = BetsState::Confirmed;
        Q_EMIT c.core.game.round_started();
        QVERIFY(c.bets.placed.isEmpty());
        QVERIFY(c.bets.round_bets.isEmpty());
        QCOMPARE(c.bets.round_total, 0);
        QCOMPARE(c.bets.available_balance, 1995);
        QCOMPARE(c.bets.bets_state, int(BetsState::None));
        QVERIFY(c.bets.rebet_offered);
    }

    // Unconfirmed bets survive a round start untouched, and no Rebet is offered.
    void round_start_keeps_unconfirmed_bets()
    {
        Core c;
        c.book.place(17, 5);
        Q_EMIT c.core.game.round_started();
        QCOMPARE(c.bets.round_bets, QStringLiteral("<17>5</17>"));
        QCOMPARE(c.bets.bets_state, int(BetsState::Unconfirmed));
        QVERIFY(!c.bets.rebet_offered);
    }

    // Saved keys carry a ck_ prefix before the catalogue key and are tried in list order. The
    // balance is 30 - 1 = 29 before rebet. The 10 on straight up 1 fits and leaves 19, then Red's
    // 25 exceeds 19 and is reported as InsufficientBalance. Only these two outcomes come back; the
    // later entries for 2 and the unknown ck_nothing_ add none. The new bet is appended after the
    // one already placed, and both the offer and skip_amount_dialog end up cleared.
    void rebet_places_saved_bets_until_the_balance_runs_out()
    {
        Core c;
        c.bets.available_balance = 30;
        c.bets.saved_bets = {{QStringLiteral("ck_straight_up_1_"), 10},
                             {QStringLiteral("ck_red_1_3_5_7_9_12_14_16_18_19_21_23_25_27_30_32_34_36_"), 25},
                             {QStringLiteral("ck_straight_up_2_"), 20},
                             {QStringLiteral("ck_nothing_"), 5}};
        c.book.place(2, 1); // already on the board: skipped
        const QList<PlaceOutcome> outcomes = c.book.rebet();
        QCOMPARE(outcomes, QList<PlaceOutcome>({PlaceOutcome::Placed, PlaceOutcome::InsufficientBalance}));
        QCOMPARE(c.bets.round_bets, QStringLiteral("<2>1</2><1>10</1>"));
        QCOMPARE(c.bets.available_balance, 19);
        QVERIFY(!c.bets.rebet_offered);
        QVERIFY(!c.bets.skip_amount_dialog);
    }

    // after_game drops placed bets, saved bets and the offer, and sets the state to None. Because
    // the bet was only unconfirmed, its 5 returns to the balance.
    void after_game_forgets_everything()
    {
        Core c;
        c.book.place(17, 5);
        c.bets.saved_bets = {{QStringLiteral("ck_straight_up_17_"), 5}};
        c.bets.rebet_offered = true;
        Q_EMIT c.core.game.after_game();
        QVERIFY(c.bets.placed.isEmpty());
        QVERIFY(c.bets.saved_bets.isEmpty());
        QVERIFY(!c.bets.rebet_offered);
        QCOMPARE(c.bets.bets_state, int(BetsState::None));
        QCOMPARE(c.bets.available_balance, 2000); // never sent, so never taken
    }
};

// Runs the slots under a QCoreApplication. The .moc include supplies the meta-object code for the
// Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestBetBook)
#include "test_bet_book.moc"
