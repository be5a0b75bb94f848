#pragma once

// A whole client seated at a running table in the 5 Tokens Room, bets open
// in round 12: the table window is shown offscreen on its "game" page.

#include "client_harness.h"

#include "core/table/bet_catalogue.h"
#include "ui/table/bet_check_box.h"
#include "ui/table/bets_panel.h"
#include "ui/table/board_panel.h"
#include "ui/table/enter_bet.h"
#include "ui/table/roulette_window.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTest>

namespace dk::test {

inline constexpr int kRedBet = 145;

inline void send_enter(QWidget *w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

inline void send_leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

struct TableFixture {
    ClientHarness h;
    Tf_roulette *table = nullptr;
    BoardPanel *board = nullptr;
    BetsPanel *panel = nullptr;
    Tf_enter_bet *dialog = nullptr;

    // Connects, pretends a login and seats the player; false on failure.
    bool seat(qint64 balance = 2000)
    {
        if (!h.connect_only())
            return false;
        h.pretend_logged_in(QStringLiteral("anna"));
        ClientCore &c = h.core();
        c.dispatcher.set_game_data_loaded();
        c.game.room(R5).room_state = QStringLiteral("1");
        c.game.joined_room = QStringLiteral("r5");
        c.game.my_entry_id = QStringLiteral("J77");
        c.game.current_round = 12;
        c.game.round_phase = 1;
        c.bets.available_balance = balance;
        Q_EMIT c.bets.changed();
        table = h.windows().roulette;
        board = table->findChild<BoardPanel *>();
        panel = table->findChild<BetsPanel *>();
        dialog = h.windows().enter_bet;
        table->ntbk_roulette->setCurrentWidget(panel);
        board->setEnabled(true);
        table->resize(900, 560);
        table->show();
        return board && panel && dialog && QTest::qWaitForWindowExposed(table);
    }

    BetCheckBox *box(int code) const { return board->bet_box(code); }

    // Points at the bet's number or outside label, so its check box shows.
    void reveal(int code)
    {
        const Bet &b = BetCatalogue::instance().bet(code);
        if (code >= 144 && code <= 155)
            send_enter(board->findChild<QLabel *>(QStringLiteral("lbl_") + b.key));
        else
            send_enter(board->number_label(b.numbers.first()));
    }

    // Clicks the bet's check box (the amount dialog opens).
    void click_bet(int code)
    {
        reveal(code);
        QTest::mouseClick(box(code), Qt::LeftButton);
    }

    // Finishes the open amount dialog with OK and the given text.
    void answer(const QString &text)
    {
        dialog->e_bet_value->setText(text);
        QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    }

    void place(int code, qint64 amount)
    {
        click_bet(code);
        answer(QString::number(amount));
    }

    QStringList lines() const { return panel->bet_lines->stringList(); }
    QStringList informed() const { return h.desktop.texts(QStringLiteral("inform")); }
};

} // namespace dk::test
