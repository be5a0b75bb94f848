// The cashier window against a scripted server: the history searches with
// their gating and totals, top-up cards, payments with the status poll,
// withdrawals with their checks, and the log.

#include "client_harness.h"

#include "core/cashier/cashier_handlers.h"
#include "core/cashier/search_table_model.h"
#include "core/game/game_state.h"
#include "ui/cashier/account_balances_tab.h"
#include "ui/cashier/cashier.h"
#include "ui/cashier/deposit_funds_page.h"
#include "ui/cashier/history_search_tab.h"
#include "ui/account/rule_edit.h"
#include "ui/cashier/withdraw_funds_page.h"
#include "ui/widgets/status_panels.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;

namespace {

// The 71-dash rule the log writes above and below each request heading.
const QString kSeparator(71, u'-');

// A connected, logged-in client with the cashier's game data and its window
// shown.
struct CashierFixture {
    test::ClientHarness h;
    Tf_cashier *cashier = nullptr;
    AccountBalancesTab *balances = nullptr;
    CashierHandlers *handlers = nullptr;

    // Connects, pretends a login, sets the cashier's game data and announces it with game_loaded
    // before the window is fetched and shown; a failed connection stops the rest and returns
    // false.
    bool start()
    {
        if (!h.connect_only())
            return false;
        h.pretend_logged_in();
        GameState &g = h.core().game;
        // The second entry "`" is the empty marker, so its card button is left disabled; the
        // buttons follow this list by index.
        g.top_up_card_urls = {QStringLiteral("https://shop.example/25"), QStringLiteral("`"),
                              QStringLiteral("https://shop.example/100"), QStringLiteral("https://shop.example/300")};
        // The external minimum, shown as "Min: 10" while the external destination is chosen.
        g.minimum_withdrawal = 10;
        // Given unsorted; the currency box lists them sorted, BTC first, with none selected.
        g.currency_types = {QStringLiteral("USDT"), QStringLiteral("BTC"), QStringLiteral("ETH")};
        Q_EMIT g.game_loaded();
        cashier = h.windows().cashier;
        balances = cashier->ts_account_balances;
        handlers = h.core().cashier_handlers.get();
        // A fixed clock makes the time in each log heading predictable.
        handlers->clock = [] { return QDateTime(QDate(2026, 12, 12), QTime(14, 3, 9)); };
        cashier->show();
        return true;
    }

    void set_balances(const QString &line)
    {
        // The exit response is one of the ways the server sets deposits; the
        // earnings response sets winnings and referrals.
        h.server.send_line(line);
    }

    // The memo's text as lines; the first is the cleared header, which is why tests read from
    // mid(1).
    QStringList log() const { return balances->memo_account_balances_log->toPlainText().split(u'\n'); }
};

} // namespace

class TestCashier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void window_has_every_tab_and_the_zero_texts()
    {
        CashierFixture f;
        QVERIFY(f.start());
        Tf_cashier *c = f.cashier;
        QCOMPARE(c->windowTitle(), QStringLiteral("Cashier"));
        // Eight tabs in a fixed order; each history search tab carries object names of the form
        // checked below.
        QCOMPARE(c->pc_cashier->count(), 8);
        const QStringList captions = {"Account Balances", "Deposits", "Tickets", "Referrals", "Referrals Earnings",
                                      "Fans", "Winnings", "Withdraws"};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(c->pc_cashier->tabText(i), captions[i]);
        HistorySearchTab *earnings = c->search_tab(SearchKind::ReferralEarnings);
        QCOMPARE(earnings->objectName(), QStringLiteral("ts_referrals_earnings"));
        QCOMPARE(earnings->dtpk_date_start->objectName(), QStringLiteral("dtpk_referral_earnings_date_start"));
        QCOMPARE(earnings->dtpk_date_start->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        // The end date starts at today and cannot be set later than today.
        QCOMPARE(earnings->dtpk_date_end->date(), QDate::currentDate());
        QCOMPARE(earnings->dtpk_date_end->maximumDate(), QDate::currentDate());
        QCOMPARE(earnings->sb->objectName(), QStringLiteral("sb_referrals_earnings"));
        QCOMPARE(earnings->sb->panel(1), QStringLiteral("Unique Referrals Count: 0"));
        QCOMPARE(earnings->sb->panel(2), QStringLiteral("Total Referral Earnings: 0 tokens"));
        QVERIFY(f.h.find<QTableView>(QStringLiteral("dbg_withdraws")));
        QCOMPARE(c->search_tab(SearchKind::Fans)->cds_tmp->objectName(), QStringLiteral("cds_tmp_fans"));
        QCOMPARE(c->search_tab(SearchKind::Fans)->dbg->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Last Seen"));
        QCOMPARE(c->search_buttons[0]->toolTip(),
                 QStringLiteral("Search - Disabled on Round Start - Enabled on Round Stop"));
        // The round notice stays hidden until a round closes the searches.
        QVERIFY(!c->search_infos[0]->isVisible());
    }

    void a_search_waits_for_its_response_and_fills_the_grid()
    {
        CashierFixture f;
        QVERIFY(f.start());
        HistorySearchTab *w = f.cashier->search_tab(SearchKind::Winnings);
        f.cashier->pc_cashier->setCurrentWidget(w);
        // Equal start and end dates are a valid range.
        QTest::mouseClick(w->btn_search, Qt::LeftButton);
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The request is user^start^end^ with both dates as yyyy-MM-dd; here both are today.
        QCOMPARE(f.h.server.wait_for_request(QStringLiteral("qz_get_winnings&")),
                 QStringLiteral("qz_get_winnings&anna^") + today + u'^' + today + u'^');
        // The button stays off until the response arrives.
        QVERIFY(!w->btn_search->isEnabled());
        // Count 2, then two records each in {n}…{/n} with ~ between fields, then a final figure;
        // "`" marks an empty field and shows as "-".
        f.h.server.send_line(QStringLiteral("qz_get_winnings_responce&2&{1}7~G-7~anna~bob~25~10:00:00~d{/1}"
                                            "{2}8~G-8~anna~`~25~11:00:00~d{/2}&2"));
        QTRY_VERIFY(w->btn_search->isEnabled());
        QCOMPARE(w->dbg->model()->rowCount(), 2);
        // The total is the sum of the shown amounts, 12.5 + 25 = 37.5.
        QCOMPARE(w->dbg->model()->index(0, 4).data().toString(), QStringLiteral("12.5 tokens"));
        QCOMPARE(w->dbg->model()->index(1, 3).data().toString(), QStringLiteral("-"));
        QCOMPARE(w->sb->panel(0), QStringLiteral("Results Count: 2"));
        QCOMPARE(w->sb->panel(1), QStringLiteral("Total Winnings: 37.5 tokens"));
        QVERIFY(w->pnl_additional_fields->isVisible());
        // The detail panel follows the current row, the first one to begin with.
        QCOMPARE(w->detail_labels[0]->text(), QStringLiteral("GAME ID: G-7"));
        w->dbg->selectRow(1);
        QCOMPARE(w->detail_labels[0]->text(), QStringLiteral("GAME ID: G-8"));

        // Ctrl+C copies the selected row's shown columns.
        w->dbg->setFocus();
        QTest::keyClick(w->dbg, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C copies the selected row's shown columns in their displayed form, separated by
        // tabs.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2\t8\tanna\t-\t25 tokens\t11:00:00\td"));

        // The rows stay when the window is shown again; a count of 0 empties
        // the grid and hides the detail panel.
        f.cashier->hide();
        f.cashier->show();
        QCOMPARE(w->dbg->model()->rowCount(), 2);
        QTest::mouseClick(w->btn_search, Qt::LeftButton);
        QVERIFY(!f.h.server.wait_for_request(QStringLiteral("qz_get_winnings&")).isEmpty());
        // Count 0 with "`" in place of the records empties the grid.
        f.h.server.send_line(QStringLiteral("qz_get_winnings_responce&0&`&0"));
        QTRY_COMPARE(w->dbg->model()->rowCount(), 0);
        QVERIFY(!w->pnl_additional_fields->isVisible());
        QCOMPARE(w->sb->panel(1), QStringLiteral("Total Winnings: 0 tokens"));
    }

    void an_invalid_range_sends_nothing()
    {
        CashierFixture f;
        QVERIFY(f.start());
        HistorySearchTab *d = f.cashier->search_tab(SearchKind::Deposits);
        // Start after end: an inform message, no request and the button still enabled; the 50 ms
        // wait gives a stray request time to show.
        d->dtpk_date_start->setDate(QDate::currentDate());
        d->dtpk_date_end->setDate(QDate::currentDate().addDays(-1));
        f.h.server.clear_requests();
        QTest::mouseClick(d->btn_search, Qt::LeftButton);
        QCOMPARE(f.h.desktop.texts(QStringLiteral("inform")), QStringList{"Selected date range is invalid."});
        QTest::qWait(50);
        QVERIFY(f.h.server.requests_starting_with(QStringLiteral("qz_get_deposits&")).isEmpty());
        QVERIFY(d->btn_search->isEnabled());
    }

    void rounds_close_the_searches()
    {
        CashierFixture f;
        QVERIFY(f.start());
        Tf_cashier *c = f.cashier;
        QTest::mouseClick(c->search_buttons[6], Qt::LeftButton); // a response that never comes
        // A round start turns every search button off and unhides every notice; isHidden is
        // checked because each notice sits on its own tab, which may not be shown.
        Q_EMIT f.h.core().game.history_searches_enabled(false);
        for (int i = 0; i < Tf_cashier::kSearchKinds; ++i) {
            QVERIFY(!c->search_buttons[std::size_t(i)]->isEnabled());
            QVERIFY(!c->search_infos[std::size_t(i)]->isHidden()); // on its tab, shown or not
        }
        // A response during the round does not open its search early.
        f.h.server.send_line(QStringLiteral("qz_get_withdraws_responce&0&`&0"));
        QTest::qWait(50);
        QVERIFY(!c->search_buttons[6]->isEnabled());
        // The round's end reopens every search, including the one whose response came during the
        // round.
        Q_EMIT f.h.core().game.history_searches_enabled(true);
        for (int i = 0; i < Tf_cashier::kSearchKinds; ++i) {
            QVERIFY(c->search_buttons[std::size_t(i)]->isEnabled());
            QVERIFY(c->search_infos[std::size_t(i)]->isHidden());
        }
    }

    void withdraws_detail_panel_follows_the_row()
    {
        CashierFixture f;
        QVERIFY(f.start());
        HistorySearchTab *w = f.cashier->search_tab(SearchKind::Withdraws);
        f.cashier->pc_cashier->setCurrentWidget(w);
        QTest::mouseClick(w->btn_search, Qt::LeftButton);
        QVERIFY(!f.h.server.wait_for_request(QStringLiteral("qz_get_withdraws&")).isEmpty());
        // Record 1 goes to an external BTC wallet; record 2 is internal, with "`" for currency and
        // wallet.
        f.h.server.send_line(QStringLiteral("qz_get_withdraws_responce&2&{1}1~10~ext~BTC~bc1q~0~t~d~x{/1}"
                                            "{2}2~5~in~`~`~1~t~d~p{/2}&2"));
        QTRY_COMPARE(w->dbg->model()->rowCount(), 2);
        QVERIFY(w->pnl_additional_fields->isVisible());
        QCOMPARE(w->detail_labels[1]->text(), QStringLiteral("Wallet Address: bc1q"));
        // The first record's status field "0" is shown as In Progress.
        QCOMPARE(w->dbg->model()->index(0, 4).data().toString(), QStringLiteral("In Progress"));
        QCOMPARE(w->dbg->model()->index(0, 7).data().toString(), QStringLiteral("-"));
        // The internal record has no wallet details, and selecting it hides the panel.
        w->dbg->selectRow(1);
        QVERIFY(!w->pnl_additional_fields->isVisible());
    }

    void buy_opens_the_cards_address()
    {
        CashierFixture f;
        QVERIFY(f.start());
        DepositFundsPage *d = f.balances->deposit;
        QVERIFY(d->btn_buy_top_up_card[0]->isEnabled());
        QVERIFY(!d->btn_buy_top_up_card[1]->isEnabled()); // the empty marker: not offered
        // The third button opens the third address; buying sends nothing to the server.
        QTest::mouseClick(d->btn_buy_top_up_card[2], Qt::LeftButton);
        QCOMPARE(f.h.desktop.texts(QStringLiteral("url")), QStringList{"https://shop.example/100"});
        QTest::qWait(20);
        QVERIFY(f.h.server.requests_starting_with(QStringLiteral("qz_")).isEmpty());
    }

    void a_queued_payment_is_polled_once_after_thirty_ticks()
    {
        CashierFixture f;
        QVERIFY(f.start());
        DepositFundsPage *d = f.balances->deposit;
        // Add Payment is off while the id is empty.
        QVERIFY(!d->btn_add_payment->isEnabled());
        // Letters and dashes are dropped and the digits are cut at 13, so 12345678901234 becomes
        // 1234567890123.
        QTest::keyClicks(d->e_payment_id, QStringLiteral("12a34-5678901234"));
        QCOMPARE(d->e_payment_id->text(), QStringLiteral("1234567890123")); // digits, 13 at most
        QVERIFY(d->btn_add_payment->isEnabled());
        // The first confirm is answered No: nothing is sent and the panel stays enabled; the
        // second click, with no answer queued, goes on to send.
        f.h.desktop.answers.enqueue(false);
        QTest::mouseClick(d->btn_add_payment, Qt::LeftButton);
        QCOMPARE(f.h.desktop.texts(QStringLiteral("confirm")), QStringList{"Are you sure you want to Add Payment?"});
        QVERIFY(d->pnl_add_payment->isEnabled());
        QTest::mouseClick(d->btn_add_payment, Qt::LeftButton);
        QCOMPARE(f.h.server.wait_for_request(QStringLiteral("qz_add_payment&")),
                 QStringLiteral("qz_add_payment&anna^1234567890123^"));
        QVERIFY(!d->pnl_add_payment->isEnabled());

        // The test drives the clock: the timer stays off, each tick by hand.
        QSignalSpy ticks(f.handlers, &CashierHandlers::payment_wait_ticked);
        // A one-day interval keeps the real timer from firing, so every tick below is the test's
        // own.
        f.handlers->payment_timer().setInterval(24 * 3600 * 1000);
        // Code 2 means queued: the gauge appears at 0, the log tab comes forward and the queue
        // message is logged.
        f.h.server.send_line(QStringLiteral("qz_add_payment_responce&1234567890123&2"));
        QTRY_VERIFY(d->get_payment_status_gauge->isVisible());
        QCOMPARE(d->get_payment_status_gauge->value(), 0);
        QCOMPARE(f.balances->pc_account_balances_log_help->currentWidget(), f.balances->ts_account_balances_log);
        QCOMPARE(f.log().mid(1), QStringList({"", kSeparator, "Add Payment Request Initiated at: 2026-12-12 14:03:09",
                                               kSeparator,
                                               "The Payment ID: 1234567890123 is already in the payment wait queue.",
                                               "Please wait while the payment request is being processed..."}));
        // Ticks 1 to 29 move the gauge to 29 without a status request; the thirtieth sends it and
        // hides the gauge.
        for (int i = 1; i < 30; ++i)
            f.handlers->payment_tick();
        QCOMPARE(d->get_payment_status_gauge->value(), 29);
        QTest::qWait(30);
        QVERIFY(f.h.server.requests_starting_with(QStringLiteral("qz_get_payment_status&")).isEmpty());
        f.handlers->payment_tick();
        QVERIFY(!d->get_payment_status_gauge->isVisible());
        QCOMPARE(f.h.server.wait_for_request(QStringLiteral("qz_get_payment_status&")),
                 QStringLiteral("qz_get_payment_status&8812^1234567890123^"));
        // After the poll, further ticks send nothing and emit nothing, so the spy holds exactly
        // 30.
        for (int i = 0; i < 40; ++i)
            f.handlers->payment_tick();
        QTest::qWait(50);
        QCOMPARE(f.h.server.requests_starting_with(QStringLiteral("qz_get_payment_status&")).size(), 1);
        QCOMPARE(ticks.size(), 30);
        QVERIFY(!d->pnl_add_payment->isEnabled()); // until the status comes

        // With deposits at 10, an approved 25 logs the change from 10 to 35, updates both balance
        // displays and re-enables the cleared field.
        f.h.core().session.deposits_balance = 10;
        f.h.server.send_line(QStringLiteral("qz_get_payment_status_responce&1234567890123&25&0"));
        QTRY_VERIFY(d->pnl_add_payment->isEnabled());
        QVERIFY(d->e_payment_id->text().isEmpty());
        QCOMPARE(f.log().mid(7), QStringList({"The payment was approved.",
                                               "Your gaming account was topped up with 25 tokens.",
                                               "Old Deposits Balance: 10 tokens.", "New Deposits Balance: 35 tokens."}));
        QCOMPARE(f.cashier->sb_account_balances->panel(0), QStringLiteral("Deposits Balance: 35"));
        QCOMPARE(f.cashier->lbl_deposits_balance->text(), QStringLiteral("Deposits Balance: 35 tokens"));
    }

    void the_payment_timer_runs_on_the_fast_clock()
    {
        CashierFixture f;
        QVERIFY(f.start());
        QVERIFY(f.handlers->add_payment(QStringLiteral("77")));
        QVERIFY(!f.h.server.wait_for_request(QStringLiteral("qz_add_payment&")).isEmpty());
        f.h.server.send_line(QStringLiteral("qz_add_payment_responce&77&0"));
        // 30 ticks of 10 ms each on the tests' hundredfold clock.
        QCOMPARE(f.h.server.wait_for_request(QStringLiteral("qz_get_payment_status&"), 3000),
                 QStringLiteral("qz_get_payment_status&8812^77^"));
        // 30 ticks ran before the status request went out.
        QCOMPARE(f.handlers->payment_ticks(), 30);
        // A pending status logs its message and starts no new poll, checked over 100 ms.
        f.h.server.send_line(QStringLiteral("qz_get_payment_status_responce&77&0&2"));
        QTRY_COMPARE(f.log().last(), QStringLiteral("Your payment request is still pending. Please try again later."));
        QTest::qWait(100);
        QCOMPARE(f.h.server.requests_starting_with(QStringLiteral("qz_get_payment_status&")).size(), 1);
    }

    void a_used_payment_goes_straight_back()
    {
        CashierFixture f;
        QVERIFY(f.start());
        DepositFundsPage *d = f.balances->deposit;
        QTest::keyClicks(d->e_payment_id, QStringLiteral("55"));
        QTest::mouseClick(d->btn_add_payment, Qt::LeftButton);
        QVERIFY(!f.h.server.wait_for_request(QStringLiteral("qz_add_payment&")).isEmpty());
        // Code 3 returns at once: no gauge, the field cleared and white again, and the log asks
        // for a different payment.
        f.h.server.send_line(QStringLiteral("qz_add_payment_responce&55&3"));
        QTRY_VERIFY(d->pnl_add_payment->isEnabled());
        QVERIFY(!d->get_payment_status_gauge->isVisible());
        QVERIFY(d->e_payment_id->text().isEmpty());
        QCOMPARE(d->e_payment_id->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(f.log().last(), QStringLiteral("Please enter a different payment to increase your gaming balance."));
    }

    void withdrawal_checks_and_log()
    {
        CashierFixture f;
        QVERIFY(f.start());
        // Marks the game data loaded before the earnings line is sent.
        f.h.core().dispatcher.set_game_data_loaded();
        // Winnings 30.5 and referrals 0.75 add up to 31.25, shown as 31.
        f.h.server.send_line(QStringLiteral("qz_get_player_earnings_responce&30.5&0.75"));
        QTRY_COMPARE(f.cashier->sb_account_balances->panel(3), QStringLiteral("Withdrawable Balance: 31"));
        WithdrawFundsPage *w = f.balances->withdraw;
        f.balances->pc_funds->setCurrentWidget(w);
        // Opening the withdraw page brings the help tab forward in place of the log.
        QCOMPARE(f.balances->pc_account_balances_log_help->currentWidget(), f.balances->ts_account_balances_help);
        QVERIFY(w->ckb_external_account->isChecked() && !w->ckb_internal_account->isChecked());
        QVERIFY(w->pnl_crypto_wallet->isVisible());
        QCOMPARE(w->cmb_currency_type->itemText(0), QStringLiteral("BTC")); // sorted
        QCOMPARE(w->cmb_currency_type->currentIndex(), -1);
        QCOMPARE(f.cashier->sb_account_balances->panel(4), QStringLiteral("Min: 10"));

        QTest::keyClicks(w->e_withdraw_amount, QStringLiteral("5"));
        // 5 is below the external minimum of 10.
        QVERIFY(!w->btn_request_withdrawal->isEnabled()); // below the external minimum
        // The pair: checking one unchecks the other; the minimum follows.
        w->ckb_internal_account->click();
        // The two destinations act as a pair: checking internal unchecks external, hides the
        // wallet panel and drops the minimum to 1, so 5 is now accepted.
        QVERIFY(!w->ckb_external_account->isChecked());
        QVERIFY(!w->pnl_crypto_wallet->isVisible());
        QCOMPARE(f.cashier->sb_account_balances->panel(4), QStringLiteral("Min: 1"));
        QVERIFY(w->btn_request_withdrawal->isEnabled());
        w->ckb_internal_account->click(); // unchecking one checks the other
        QVERIFY(w->ckb_external_account->isChecked());
        QVERIFY(w->pnl_crypto_wallet->isVisible());
        // 32 is over the withdrawable 31, so the button goes off and the field turns red; 31 is
        // allowed.
        w->e_withdraw_amount->setText(QStringLiteral("32"));
        QVERIFY(!w->btn_request_withdrawal->isEnabled());
        QCOMPARE(w->e_withdraw_amount->palette().color(QPalette::Base), QColor(0xE0, 0x10, 0x10));
        w->e_withdraw_amount->setText(QStringLiteral("31"));
        QVERIFY(w->btn_request_withdrawal->isEnabled());

        // Three clicks meet the three checks in turn: no currency, then no wallet address, then a
        // confirm answered No; the dialog log below lists exactly these.
        QTest::mouseClick(w->btn_request_withdrawal, Qt::LeftButton);
        // Spaces and & are dropped while typing, so "bc1 q&x" becomes "bc1qx".
        QTest::keyClicks(w->e_wallet_address, QStringLiteral("bc1 q&x"));
        QCOMPARE(w->e_wallet_address->text(), QStringLiteral("bc1qx"));
        w->e_wallet_address->clear();
        w->cmb_currency_type->setCurrentText(QStringLiteral("BTC"));
        QTest::mouseClick(w->btn_request_withdrawal, Qt::LeftButton);
        w->e_wallet_address->setText(QStringLiteral("bc1qx"));
        f.h.desktop.answers.enqueue(false);
        QTest::mouseClick(w->btn_request_withdrawal, Qt::LeftButton);
        QCOMPARE(f.h.desktop.log, QStringList({"inform: Please select Currency Type before proceeding.",
                                               "inform: Please enter a Wallet Address before proceeding.",
                                               "confirm: Are you sure you want to proceed with the withdrawal request?"}));
        f.h.server.clear_requests();
        QTest::mouseClick(w->btn_request_withdrawal, Qt::LeftButton);
        // The request carries an id, the amount, the destination, the currency and the wallet,
        // each followed by ^.
        QCOMPARE(f.h.server.wait_for_request(QStringLiteral("qz_withdraw&")),
                 QStringLiteral("qz_withdraw&8812^31^ext^BTC^bc1qx^"));
        QVERIFY(!w->btn_request_withdrawal->isEnabled());

        // After the answer, winnings and withdrawable drop to 0 while referrals stay at 0.75.
        f.h.server.send_line(QStringLiteral("qz_withdraw_responce&0&ext&0&0&0.75"));
        QTRY_COMPARE(f.cashier->sb_account_balances->panel(3), QStringLiteral("Withdrawable Balance: 0"));
        const QStringList log = f.log();
        // The log shows the balances before, the request's details and the balances after, then In
        // Progress.
        QCOMPARE(log.mid(1, 17),
                 QStringList({"", kSeparator, "Withdrawal Request Initiated at: 12.12.2026 14:03:09", kSeparator,
                              "Account Balances Before Withdrawal Request:", "Deposits Balance: 0",
                              "Winnings Balance: 30.5", "Referrals Balance: 0.75", "Withdrawable Balance: 31", "",
                              "Withdrawal Request Details:", "Amount to withdraw: 31",
                              "Withdrawal Destination: My Crypto Wallet", "Currency Type: BTC",
                              "Wallet Address: bc1qx", "", "Account Balances After Withdrawal Request:"}));
        QCOMPARE(log.mid(18, 6), QStringList({"Deposits Balance: 0", "Winnings Balance: 0", "Referrals Balance: 0.75",
                                               "Withdrawable Balance: 0", "", "Withdrawal Request In Progress..."}));
        // The form starts over.
        QVERIFY(w->e_withdraw_amount->text().isEmpty());
        QVERIFY(w->e_wallet_address->text().isEmpty());
        // The form is back to its starting state, with no currency selected and the external
        // destination checked.
        QCOMPARE(w->cmb_currency_type->currentIndex(), -1);
        QVERIFY(w->ckb_external_account->isChecked());
        QVERIFY(!w->btn_request_withdrawal->isEnabled());
    }

    // A refresh of the balances checks the amount again: it colours what
    // the player typed, never a field nothing was typed into.
    void the_amount_after_a_balances_refresh_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("earnings");
        QTest::addColumn<QString>("withdrawable");
        QTest::addColumn<bool>("red");
        // The typed amount is checked again against the new withdrawable balance: 12 fits 32, and
        // 31 is over 20, so only that row turns red.
        QTest::newRow("nothing typed") << "" << "30.5&1.5" << "32" << false;
        QTest::newRow("a valid amount") << "12" << "30.5&1.5" << "32" << false;
        QTest::newRow("more than the new balance") << "31" << "20&0" << "20" << true;
    }
    void the_amount_after_a_balances_refresh()
    {
        QFETCH(QString, typed);
        QFETCH(QString, earnings);
        QFETCH(QString, withdrawable);
        QFETCH(bool, red);
        CashierFixture f;
        QVERIFY(f.start());
        f.h.core().dispatcher.set_game_data_loaded();
        f.h.server.send_line(QStringLiteral("qz_get_player_earnings_responce&30.5&0.75"));
        QTRY_COMPARE(f.cashier->sb_account_balances->panel(3), QStringLiteral("Withdrawable Balance: 31"));
        WithdrawFundsPage *w = f.balances->withdraw;
        f.balances->pc_funds->setCurrentWidget(w);
        const QColor white(Qt::white);
        QCOMPARE(w->e_withdraw_amount->palette().color(QPalette::Base), white);
        QTest::keyClicks(w->e_withdraw_amount, typed);
        // Typing alone leaves the field white here, since each typed amount fits the first balance
        // of 31.
        QCOMPARE(w->e_withdraw_amount->palette().color(QPalette::Base), white);

        f.h.server.send_line(QStringLiteral("qz_get_player_earnings_responce&") + earnings);
        QTRY_COMPARE(f.cashier->sb_account_balances->panel(3), QStringLiteral("Withdrawable Balance: ") + withdrawable);
        QCOMPARE(w->e_withdraw_amount->palette().color(QPalette::Base), red ? QColor(0xE0, 0x10, 0x10) : white);
        // The button is on only when something is typed and the field is not red.
        QCOMPARE(w->btn_request_withdrawal->isEnabled(), !typed.isEmpty() && !red);
    }

    // The memo shows the latest lines of a long session; Save Log writes
    // every line the session logged.
    void save_log_writes_the_whole_session()
    {
        CashierFixture f;
        QVERIFY(f.start());
        AccountBalancesTab *b = f.balances;
        QStringList lines;
        // 12000 lines go in as two batches of 7000 and 5000, then a payment answer adds 6 more.
        for (int i = 1; i <= 12000; ++i)
            lines << QStringLiteral("Payment line %1").arg(i);
        b->append_log(lines.mid(0, 7000));
        b->append_log(lines.mid(7000));
        f.h.server.send_line(QStringLiteral("qz_add_payment_responce&77&1"));
        QTRY_COMPARE(f.log().last(),
                     QStringLiteral("Please enter a different payment to increase your gaming balance."));
        // The memo keeps only the last 5000 lines.
        QCOMPARE(b->memo_account_balances_log->document()->blockCount(), 5000);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cashier.txt"));
        f.h.desktop.files.enqueue(path);
        QTest::mouseClick(b->btn_save_log, Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every line ends with CR LF, so the split leaves a trailing empty string.
        const QStringList saved = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(saved.first(), QStringLiteral("This is the Deposit / Withdraw Funds Log! Here you will find details "
                                               "of your recent transactions, including both deposits and withdraws."));
        QCOMPARE(saved.mid(1, 12000), lines);
        QCOMPARE(saved.mid(12001, 3),
                 QStringList({"", kSeparator, "Add Payment Request Initiated at: 2026-12-12 14:03:09"}));
        // The log holds the header, 12000 lines and the payment's 6, 12007 in all; the saved split
        // has one more.
        QCOMPARE(f.h.core().cashier_handlers->log().line_count(), 1 + 12000 + 6);
        QCOMPARE(saved.size(), 1 + 12000 + 6 + 1); // each line ends with CR LF
        QCOMPARE(saved.mid(saved.size() - 2),
                 QStringList({"Please enter a different payment to increase your gaming balance.", ""}));
        // What the memo shows is the end of what was saved.
        QCOMPARE(f.log(), saved.mid(saved.size() - 5001, 5000));
    }

    void clear_and_save_the_log()
    {
        CashierFixture f;
        QVERIFY(f.start());
        AccountBalancesTab *b = f.balances;
        const QString cleared = QStringLiteral("This is the Deposit / Withdraw Funds Log! Here you will find details "
                                               "of your recent transactions, including both deposits and withdraws.");
        // A fresh log holds only the cleared header.
        QCOMPARE(f.log(), QStringList{cleared});
        b->append_log({QString(), QStringLiteral("one"), QStringLiteral("two")});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cashier.txt"));
        f.h.desktop.files.enqueue(path);
        QTest::mouseClick(b->btn_save_log, Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each line, the header and the blank one included, ends with CR LF.
        QCOMPARE(QString::fromUtf8(file.readAll()), cleared + QStringLiteral("\r\n\r\none\r\ntwo\r\n"));
        // Clearing leaves one block, the header.
        QTest::mouseClick(b->btn_clear_log, Qt::LeftButton);
        QCOMPARE(b->memo_account_balances_log->document()->blockCount(), 1);
        QCOMPARE(f.log(), QStringList{cleared});
    }
};

QTEST_MAIN(TestCashier)
#include "test_cashier.moc"
