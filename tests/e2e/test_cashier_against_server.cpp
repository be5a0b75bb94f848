// A player's money against the real reference server, through the cashier
// window: the operator issues a top-up card, the player adds its Payment ID
// and sees the deposit after the status request, buys a ticket, wins a prize,
// withdraws it to the deposits and to a crypto wallet that the payments desk
// then pays out, and finds every step in the history searches.

#include "../server/server_harness.h"
#include "server_steps.h"
#include "client_harness.h"

#include "core/cashier/cashier_handlers.h"
#include "core/game/game_state.h"
#include "ui/cashier/account_balances_tab.h"
#include "ui/cashier/cashier.h"
#include "ui/cashier/deposit_funds_page.h"
#include "ui/cashier/history_search_tab.h"
#include "ui/account/rule_edit.h"
#include "ui/cashier/withdraw_funds_page.h"
#include "ui/game/game_entry_confirmation.h"
#include "ui/session/login_dialog.h"
#include "ui/session/main_window.h"
#include "ui/widgets/status_panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace dk;

namespace {

srv::ServerOptions cashier_server()
{
    srv::ServerOptions o = test::two_quick_rounds(srv::test::test_options());
    o.min_withdrawal = 1;
    o.signup_deposit_cents = 0;
    return o;
}

// The grid's rows as the player reads them: shown columns joined by "|".
QStringList grid_rows(const HistorySearchTab *tab)
{
    QStringList rows;
    const QAbstractItemModel *m = tab->dbg->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TestCashierAgainstServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void top_up_play_withdraw_and_find_every_step()
    {
        srv::test::Harness server(cashier_server());
        QVERIFY(server.started);
        // The player's account exists on this machine already; the client
        // finds its serial number by the machine identifiers.
        auto wire = server.connect();
        QVERIFY(!server.register_account(*wire, QStringLiteral("neo"), QStringLiteral("matrix1"),
                                         server.server.house_code(), QString(), QStringLiteral("BIOS-0001"),
                                         QStringLiteral("DISK-0001"))
                     .isEmpty());
        wire.reset();

        test::ClientHarness::Options ho;
        ho.connect_to_fake_server = false;
        ho.port = server.server.port();
        ho.search_sn_wait_ms = 300;
        test::ClientHarness h(ho);
        ClientCore &core = h.core();
        const Windows &w = h.windows();
        h.start();
        QTRY_VERIFY_WITH_TIMEOUT(w.login->isVisible(), 10000);
        QTest::keyClicks(w.login->e_password, QStringLiteral("matrix1"));
        QTest::mouseClick(w.login->btn_login, Qt::LeftButton);
        QTRY_VERIFY(core.dispatcher.game_data_loaded());

        Tf_cashier *cashier = w.cashier;
        AccountBalancesTab *balances = cashier->ts_account_balances;
        cashier->show();
        QCOMPARE(cashier->lbl_deposits_balance->text(), QStringLiteral("Deposits Balance: 0 tokens"));
        auto search = [&](SearchKind kind) {
            HistorySearchTab *tab = cashier->search_tab(kind);
            cashier->pc_cashier->setCurrentWidget(tab);
            QTest::mouseClick(tab->btn_search, Qt::LeftButton);
            if (!QTest::qWaitFor([tab] { return tab->btn_search->isEnabled(); }, 5000))
                return QStringList{QStringLiteral("no response")};
            return grid_rows(tab);
        };

        // 1. The operator issues a card; the player adds its Payment ID and,
        // thirty (fast) seconds later, the status request brings the deposit.
        const QString card = server.server.run_command(QStringLiteral("card 25")).section(u' ', -1);
        QCOMPARE(card.size(), 13);
        DepositFundsPage *deposit = balances->deposit;
        QTest::keyClicks(deposit->e_payment_id, card);
        QTest::mouseClick(deposit->btn_add_payment, Qt::LeftButton);
        QTRY_VERIFY(deposit->get_payment_status_gauge->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(deposit->pnl_add_payment->isEnabled(), 5000);
        QCOMPARE(cashier->lbl_deposits_balance->text(), QStringLiteral("Deposits Balance: 25 tokens"));
        QVERIFY(balances->memo_account_balances_log->toPlainText().contains(
            QStringLiteral("The Payment ID: ") + card + QStringLiteral(" has been added to the payment queue.")));
        QVERIFY(balances->memo_account_balances_log->toPlainText().contains(
            QStringLiteral("Your gaming account was topped up with 25 tokens.")));
        const QStringList deposits = search(SearchKind::Deposits);
        QCOMPARE(deposits.size(), 1);
        QVERIFY2(deposits[0].startsWith(QStringLiteral("1|") + card + QStringLiteral("|25 tokens|")),
                 qPrintable(deposits[0]));
        QCOMPARE(cashier->search_tab(SearchKind::Deposits)->sb->panel(1), QStringLiteral("Total Deposits: 25 tokens"));

        // 2. A ticket of the 5 Tokens Room; alone there, the player keeps the
        // whole pool (4 tokens), shared with the lover the ticket recorded.
        auto *join = h.find<QPushButton>(QStringLiteral("btn_join_game_r5"));
        QVERIFY(join);
        join->click();
        QTRY_VERIFY(w.game_entry_confirmation->isVisible());
        QTest::mouseClick(w.game_entry_confirmation->btn_continue_with_the_game, Qt::LeftButton);
        QTRY_COMPARE(core.game.joined_room, QStringLiteral("r5"));
        QTRY_COMPARE(cashier->lbl_deposits_balance->text(), QStringLiteral("Deposits Balance: 20 tokens"));
        for (int i = 0; i < 40 && core.game.room(R5).room_state != u"2"; ++i) {
            QVERIFY(server.server.advance());
            QTest::qWait(60);
        }
        QTRY_COMPARE(core.game.room(R5).room_state, QStringLiteral("2"));
        QTRY_COMPARE(cashier->sb_account_balances->panel(1), QStringLiteral("Winnings Balance: 2"));
        QCOMPARE(cashier->lbl_withdrawable_balance->text(), QStringLiteral("Withdrawable Balance: 2 tokens"));

        // 3. One token to the deposits, one to a crypto wallet.
        WithdrawFundsPage *withdraw = balances->withdraw;
        cashier->pc_cashier->setCurrentWidget(balances);
        balances->pc_funds->setCurrentWidget(withdraw);
        withdraw->ckb_internal_account->click();
        QTest::keyClicks(withdraw->e_withdraw_amount, QStringLiteral("1"));
        QTest::mouseClick(withdraw->btn_request_withdrawal, Qt::LeftButton);
        QTRY_COMPARE(cashier->lbl_deposits_balance->text(), QStringLiteral("Deposits Balance: 21 tokens"));
        QVERIFY(balances->memo_account_balances_log->toPlainText().endsWith(QStringLiteral("Withdrawal Request Processed.")));
        QTest::keyClicks(withdraw->e_withdraw_amount, QStringLiteral("1"));
        withdraw->cmb_currency_type->setCurrentText(QStringLiteral("BTC"));
        QTest::keyClicks(withdraw->e_wallet_address, QStringLiteral("bc1qneo"));
        QTest::mouseClick(withdraw->btn_request_withdrawal, Qt::LeftButton);
        QTRY_COMPARE(cashier->lbl_withdrawable_balance->text(), QStringLiteral("Withdrawable Balance: 0 tokens"));
        QVERIFY(balances->memo_account_balances_log->toPlainText().contains(
            QStringLiteral("Withdrawal Request In Progress...")));

        // 4. Every step in the searches.
        const QStringList tickets = search(SearchKind::Tickets);
        QCOMPARE(tickets.size(), 1);
        QVERIFY2(tickets[0].startsWith(QStringLiteral("1|5 tokens|house|")), qPrintable(tickets[0]));
        const QStringList winnings = search(SearchKind::Winnings);
        QCOMPARE(winnings.size(), 1);
        QVERIFY2(winnings[0].contains(QStringLiteral("|neo|house|2 tokens|")), qPrintable(winnings[0]));
        QStringList withdraws = search(SearchKind::Withdraws);
        QCOMPARE(withdraws.size(), 2);
        QVERIFY2(withdraws[0].contains(QStringLiteral("|1 tokens|My Deposits Balance|Processed|")),
                 qPrintable(withdraws[0]));
        QVERIFY2(withdraws[1].contains(QStringLiteral("|1 tokens|My Crypto Wallet|In Progress|")), qPrintable(withdraws[1]));
        QVERIFY(withdraws[1].endsWith(QStringLiteral("|-")));

        // 5. The payments desk pays the wallet out; the search shows it.
        const QStringList queue = server.server.run_command(QStringLiteral("withdrawals")).split(u'\n');
        QCOMPARE(queue.size(), 2);
        QVERIFY(server.server.run_command(QStringLiteral("process ") + queue[1].section(u' ', 0, 0))
                    .contains(QStringLiteral("marked processed")));
        withdraws = search(SearchKind::Withdraws);
        QVERIFY2(withdraws.value(1).contains(QStringLiteral("|My Crypto Wallet|Processed|")), qPrintable(withdraws.value(1)));
        QVERIFY(!withdraws.value(1).endsWith(QStringLiteral("|-")));
    }
};

QTEST_MAIN(TestCashierAgainstServer)
#include "test_cashier_against_server.moc"
