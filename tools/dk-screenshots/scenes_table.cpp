/*
 * Renders the roulette table and its side windows for a player in room r5. Game and bet state are
 * written straight into ClientCore, and bets go into the table handlers' BetBook. An enter event
 * on number 20 shows the bets covering it. The bet dialog, limits, number stats and RNG tester are
 * then filled and saved in turn.
 */
#include "shots.h"

#include "client_harness.h"

#include "core/table/table_handlers.h"
#include "ui/rng/rng_tester.h"
#include "ui/table/bet_controller.h"
#include "ui/table/bets_panel.h"
#include "ui/table/board_panel.h"
#include "ui/table/enter_bet.h"
#include "ui/table/numbers_stats.h"
#include "ui/table/roulette_window.h"
#include "ui/table/table_limits.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace dk::shots {

void scenes_table(Shots &shots)
{
    test::ClientHarness h;
    h.pretend_logged_in(QStringLiteral("anna"));
    ClientCore &c = h.core();
    c.game.room(R5).room_state = QStringLiteral("1");
    c.game.joined_room = QStringLiteral("r5");
    c.game.my_entry_id = QStringLiteral("J77");
    c.game.current_round = 12;
    c.game.round_phase = 1;
    c.bets.available_balance = 2000;

    Tf_roulette *table = h.windows().roulette;
    auto *board = table->findChild<BoardPanel *>();
    auto *panel = table->findChild<BetsPanel *>();
    table->ntbk_roulette->setCurrentWidget(panel);
    table->resize(980, 600);
    table->show();

    BetBook &book = c.table_handlers->book();
    // Codes 17, 145 and 153 are used as they are, the others looked up by key; the six stakes
    // total 660 against the 2000 balance.
    book.place(17, 5);
    book.place(145, 20);
    book.place(BetCatalogue::instance().code_of_key(u"corner_bet_14_15_17_18_").value(), 10);
    book.place(BetCatalogue::instance().code_of_key(u"split_bet_0_3_").value(), 25);
    book.place(153, 100);
    book.place(BetCatalogue::instance().code_of_key(u"line_bet_31_32_33_34_35_36_").value(), 500);
    board->mark_landed_number(QStringLiteral("32"));
    // The pointer on 20: the bets covering it show, ready to be clicked.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(board->number_label(20), &enter);
    shots.save(table, QStringLiteral("table_bets"));

    Tf_enter_bet *dialog = h.windows().enter_bet;
    dialog->ask(BetCatalogue::instance().bet(8).display_name);
    dialog->e_bet_value->setText(QStringLiteral("25"));
    shots.save(dialog, QStringLiteral("enter_bet"));
    // Closed through cancel_if_open, so no bet is entered.
    dialog->cancel_if_open();

    Tf_roulette_table_limits *limits = h.windows().table_limits;
    shots.save(limits, QStringLiteral("table_limits"));
    limits->close();

    Tf_random_numbers_stats *stats = h.windows().numbers_stats;
    // Twelve landings, with 32 and 17 counted twice each.
    for (const char *n : {"32", "0", "17", "17", "5", "26", "32", "11", "36", "2", "19", "23"})
        stats->count_landed_number(QString::fromLatin1(n));
    shots.save(stats, QStringLiteral("numbers_stats"));
    stats->close();

    Tf_rng_tester *rng = h.windows().rng_tester;
    rng->resize(1000, 640);
    // The same four values as the first game record in scenes_admin.
    rng->load_and_run(QStringLiteral("214013"), QStringLiteral("2531011"), QStringLiteral("1000"),
                      QStringLiteral("20261212-1800"));
    shots.save(rng, QStringLiteral("rng_tester"));
}

} // namespace dk::shots
