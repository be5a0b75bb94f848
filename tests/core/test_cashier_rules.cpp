// The cashier's widget-free rules: search responses to rows and totals, the
// detail labels, the withdrawal amount check and the log blocks.

#include "core/cashier/cashier_texts.h"
#include "core/cashier/history_search.h"
#include "core/cashier/search_table_model.h"
#include "core/cashier/transaction_log.h"
#include "core/session/session_state.h"

#include <QBuffer>
#include <QTest>

using namespace dk;

Q_DECLARE_METATYPE(dk::SearchKind)

namespace {

// Flattens a result for comparison: the cells of a row are joined by '|' and the rows by newlines.
// A result with no rows gives an empty string, and a row padded with empty cells shows as a run of
// '|'.
QString rows_text(const SearchResult &r)
{
    QStringList rows;
    for (const QStringList &row : r.rows)
        rows << row.join(u'|');
    return rows.join(u'\n');
}

} // namespace

// Each slot ending in _data feeds the slot of the same name without it. QTest runs that slot once
// per named row, where QFETCH and QTEST read the columns by name.
class TestCashierRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each line is a response name, a record count, records wrapped in {n}...{/n} with fields
    // split by '~', and a trailing count. The rows show that the first count decides how many
    // records are read, while the status count comes from the trailing field.
    void search_responses_data()
    {
        QTest::addColumn<SearchKind>("kind");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("status");

        // 25 + 50 gives the 75-token total. Each row starts with its record number, and numeric
        // amounts gain the " tokens" suffix.
        QTest::newRow("deposits") << SearchKind::Deposits
                                  << "qz_get_deposits_responce&2&{1}4411~25~2026-12-01 10:00:00{/1}"
                                     "{2}4412~50~2026-12-02 11:30:00{/2}&2"
                                  << "1|4411|25 tokens|2026-12-01 10:00:00\n2|4412|50 tokens|2026-12-02 11:30:00"
                                  << "Results Count: 2|Total Deposits: 75 tokens";
        // With a count of 0 no records are read, so rows is empty. The status still has both
        // lines, with a total of 0 tokens.
        QTest::newRow("count 0 keeps the server's count text")
            << SearchKind::Deposits << "qz_get_deposits_responce&0&`&0" << ""
            << "Results Count: 0|Total Deposits: 0 tokens";
        // "abc" and "`" are not numbers, so they are shown unchanged and without the suffix. The
        // total counts only the 25.
        QTest::newRow("a non-numeric amount is shown as sent and left out")
            << SearchKind::Deposits << "qz_get_deposits_responce&3&{1}1~25~d1{/1}{2}2~abc~d2{/2}{3}3~`~d3{/3}&3"
            << "1|1|25 tokens|d1\n2|2|abc|d2\n3|3|`|d3" << "Results Count: 3|Total Deposits: 25 tokens";
        // The "`" in the third field of the first ticket shows as "-", and the total is 10 + 25 =
        // 35.
        QTest::newRow("tickets") << SearchKind::Tickets
                                 << "qz_get_tickets_responce&2&{1}t1~g1~`~10~10:00:00~2026-12-01{/1}"
                                    "{2}t2~g2~bob~25~11:00:00~2026-12-01{/2}&2"
                                 << "1|t1|g1|-|10 tokens|10:00:00|2026-12-01\n2|t2|g2|bob|25 tokens|11:00:00|2026-12-01"
                                 << "Results Count: 2|Total Tickets Price: 35 tokens";
        // Referral rows have no amount column, so the status has only the count line.
        QTest::newRow("referrals pass through")
            << SearchKind::Referrals << "qz_get_referrals_responce&1&{1}zoe~2026-11-01~2026-12-01{/1}&1"
            << "1|zoe|2026-11-01|2026-12-01" << "Results Count: 1";
        // The unique count reduces the names a, b, a to two. The total sums the last amount
        // column, 0.5 + 1 + 0.25 = 1.75; the middle column would give 3.75. Amounts keep their
        // sent text, so "1" stays "1 tokens".
        QTest::newRow("referral earnings of a, b, a: two unique")
            << SearchKind::ReferralEarnings
            << "qz_get_referral_earnings_responce&3&{1}a~5~0.5~0.5~10:00:00~d{/1}{2}b~10~1.5~1~10:01:00~d{/2}"
               "{3}a~2.5~1.75~0.25~10:02:00~d{/3}&3"
            << "1|a|5 tokens|0.5 tokens|0.5 tokens|10:00:00|d\n2|b|10 tokens|1.5 tokens|1 tokens|10:01:00|d\n"
               "3|a|2.5 tokens|1.75 tokens|0.25 tokens|10:02:00|d"
            << "Results Count: 3|Unique Referrals Count: 2|Total Referral Earnings: 1.75 tokens";
        // A winning with a lover named is halved, 25 to 12.5. With "`" the amount stays 25 and the
        // lover shows as "-", so the total is 12.5 + 25 = 37.5.
        QTest::newRow("winnings 25 with a lover: 12.5; without: 25 and '-'")
            << SearchKind::Winnings
            << "qz_get_winnings_responce&2&{1}7~g7~anna~bob~25~10:00:00~d{/1}{2}8~g8~anna~`~25~11:00:00~d{/2}&2"
            << "1|7|g7|anna|bob|12.5 tokens|10:00:00|d\n2|8|g8|anna|-|25 tokens|11:00:00|d"
            << "Results Count: 2|Total Winnings: 37.5 tokens";
        // Halving keeps decimals, 0.15 to 0.075. "many" is shown unchanged and left out of the
        // total.
        QTest::newRow("winnings: a decimal halved, a non-number kept")
            << SearchKind::Winnings
            << "qz_get_winnings_responce&2&{1}7~g7~anna~bob~0.15~t~d{/1}{2}8~g8~anna~bob~many~t~d{/2}&2"
            << "1|7|g7|anna|bob|0.075 tokens|t|d\n2|8|g8|anna|bob|many|t|d"
            << "Results Count: 2|Total Winnings: 0.075 tokens";
        // "ext" reads as My Crypto Wallet and "in" as My Deposits Balance; status 0, 1 and 2 read
        // In Progress, Processed and Declined. The last field shows as "-" only on the in-progress
        // row, and the internal row keeps its "`" currency and address. The total, 10 + 5 + 20 =
        // 35, includes the declined row.
        QTest::newRow("withdraws: status and destination words")
            << SearchKind::Withdraws
            << "qz_get_withdraws_responce&3&{1}1~10~ext~BTC~bc1q~0~10:00:00~d~2026-12-01 12:00:00{/1}"
               "{2}2~5~in~`~`~1~10:01:00~d~2026-12-01 10:01:00{/2}{3}3~20~ext~ETH~0xab~2~t~d~later{/3}&3"
            << "1|1|10 tokens|My Crypto Wallet|BTC|bc1q|In Progress|10:00:00|d|-\n"
               "2|2|5 tokens|My Deposits Balance|`|`|Processed|10:01:00|d|2026-12-01 10:01:00\n"
               "3|3|20 tokens|My Crypto Wallet|ETH|0xab|Declined|t|d|later"
            << "Results Count: 3|Total Withdrawals: 35 tokens";
        // The single field "kim" fills the first column and the other two cells are empty. Only
        // one record is read though the count says 5, and the status still quotes the trailing 5.
        QTest::newRow("a short record is padded, a count past the records ignored")
            << SearchKind::Fans << "qz_get_fans_responce&5&{1}kim{/1}&5" << "1|kim||" << "Results Count: 5";
        // "x" reads as zero records, so the well-formed record is skipped. The status still takes
        // its count from the trailing 1.
        QTest::newRow("a count that is not a number reads no records")
            << SearchKind::Fans << "qz_get_fans_responce&x&{1}kim~a~b{/1}&1" << "" << "Results Count: 1";
        // A count of 2147483647 still yields only the one record present. With no trailing count
        // field, the status count text is empty.
        QTest::newRow("a hostile count") << SearchKind::Fans << "qz_get_fans_responce&2147483647&{1}kim~a~b{/1}"
                                         << "1|kim|a|b" << "Results Count: ";
    }
    void search_responses()
    {
        QFETCH(SearchKind, kind);
        QFETCH(QString, line);
        // read_search_response turns one line into rows and status lines, and both are compared as
        // flattened strings.
        const SearchResult r = read_search_response(kind, line);
        QTEST(rows_text(r), "rows");
        QTEST(r.status.join(u'|'), "status");
    }

    void every_kind_is_named_and_shaped()
    {
        // The request is the kind's name and '&', then the player and the two dates in ISO form,
        // each followed by '^'.
        QCOMPARE(search_request(SearchKind::ReferralEarnings, QStringLiteral("anna"), QDate(2026, 12, 1),
                                QDate(2026, 12, 1)),
                 QStringLiteral("qz_get_referral_earnings&anna^2026-12-01^2026-12-01^"));
        QCOMPARE(search_kind_of_response(u"qz_get_fans_responce"), std::optional(SearchKind::Fans));
        // For every kind, field 0 is auto_id, and an empty result's status equals the spec's zero
        // texts.
        for (SearchKind kind : search_kinds()) {
            const SearchKindSpec &s = search_kind(kind);
            QCOMPARE(s.fields.first(), QStringLiteral("auto_id"));
            for (const SearchColumn &c : s.columns)
                QVERIFY2(c.field > 0 || (c.field == 0 && c.title != u"Player Name"), qPrintable(s.caption));
            QCOMPARE(empty_search_result(kind).status, s.zero_texts);
        }
        // Column 2 of Fans resolves through fields to "last_seen", which checks the
        // column-to-field mapping on a named case.
        const SearchKindSpec &fans = search_kind(SearchKind::Fans);
        QCOMPARE(fans.columns[2].title, QStringLiteral("Last Seen"));
        QCOMPARE(fans.fields[fans.columns[2].field], QStringLiteral("last_seen"));
    }

    void detail_labels()
    {
        // Two withdrawals: the first is external with BTC and bc1q, the second internal with "`"
        // for currency and address.
        const SearchResult w = read_search_response(
            SearchKind::Withdraws,
            u"qz_get_withdraws_responce&2&{1}1~10~ext~BTC~bc1q~0~t~d~p{/1}{2}2~5~in~`~`~1~t~d~p{/2}&2");
        // search_details takes a row pointer and a flag. An external withdrawal's panel shows its
        // currency and address.
        SearchDetails d = search_details(SearchKind::Withdraws, &w.rows[0], true);
        QVERIFY(d.visible);
        QCOMPARE(d.texts, QStringList({"Currency Type: BTC", "Wallet Address: bc1q"}));
        // The internal row gets no panel, and neither does a null row with the flag false.
        QVERIFY(!search_details(SearchKind::Withdraws, &w.rows[1], true).visible);
        QVERIFY(!search_details(SearchKind::Withdraws, nullptr, false).visible);

        const SearchResult t = read_search_response(SearchKind::Tickets, u"qz_get_tickets_responce&1&{1}T9~G9~`~5~t~d{/1}&1");
        // For tickets the panel holds the ticket and game ids.
        d = search_details(SearchKind::Tickets, &t.rows[0], true);
        QVERIFY(d.visible);
        QCOMPARE(d.texts, QStringList({"Ticket Id: T9", "Game Id: G9"}));
        QVERIFY(!search_details(SearchKind::Tickets, nullptr, false).visible);
        // For winnings, a null row with the flag true still gets its label, with an empty value.
        QCOMPARE(search_details(SearchKind::Winnings, nullptr, true).texts, QStringList({"GAME ID: "}));
        // The row text joins the remaining cells with tabs: record number, amount, "-" for the
        // empty player, time and date. The ticket and game ids, which the panel shows, are left
        // out.
        QCOMPARE(search_row_text(SearchKind::Tickets, t.rows[0]), QStringLiteral("1\t5 tokens\t-\tt\td"));
    }

    void the_model_shows_the_columns_and_sorts_by_value()
    {
        SearchTableModel model(SearchKind::Deposits);
        model.set_rows(read_search_response(SearchKind::Deposits,
                                            u"qz_get_deposits_responce&3&{1}a~100~x{/1}{2}b~25~y{/2}{3}c~9.5~z{/3}&3")
                           .rows);
        // Deposits have four columns: record number, Payment Id, amount and date.
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Payment Id"));
        // The model shows the cell text as read, suffix included.
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("100 tokens"));
        SearchSortProxy proxy;
        proxy.setSourceModel(&model);
        // Before sort() is called, the proxy keeps the source order.
        QCOMPARE(proxy.index(0, 1).data().toString(), QStringLiteral("a")); // unsorted: the dataset's order
        // As text, "100 tokens" < "25 tokens" < "9.5 tokens". So 9.5 first and 100 last shows that
        // the numeric value decides the order.
        proxy.sort(2);
        QCOMPARE(proxy.index(0, 2).data().toString(), QStringLiteral("9.5 tokens"));
        QCOMPARE(proxy.index(2, 2).data().toString(), QStringLiteral("100 tokens"));
    }

    void withdrawal_amount_check_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("external");
        QTest::addColumn<int>("withdrawable");
        QTest::addColumn<bool>("valid");
        // Every row uses a withdrawable balance of 40. An amount of exactly 40 passes, so the
        // upper bound is inclusive.
        QTest::newRow("equal to the withdrawable balance") << "40" << true << 40 << true;
        QTest::newRow("one more") << "41" << true << 40 << false;
        // With 10 passed, the external minimum is 10, so 9 fails even though it is under the
        // balance.
        QTest::newRow("below the external minimum") << "9" << true << 40 << false;
        // With the same 10 passed, the internal minimum is 1.
        QTest::newRow("internal minimum is 1") << "1" << false << 40 << true;
        QTest::newRow("zero") << "0" << false << 40 << false;
        // Empty, fractional and signed text all fail: only plain digits pass, and leading zeros
        // are accepted.
        QTest::newRow("empty") << "" << false << 40 << false;
        QTest::newRow("not whole") << "1.5" << false << 40 << false;
        QTest::newRow("signed") << "+5" << false << 40 << false;
        QTest::newRow("leading zeros") << "005" << false << 40 << true;
    }
    void withdrawal_amount_check()
    {
        QFETCH(QString, amount);
        QFETCH(bool, external);
        QFETCH(int, withdrawable);
        // withdrawal_minimum(external, 10) gives the floor for the row's destination.
        // withdrawal_amount_valid checks the text against that floor and the withdrawable balance.
        QTEST(withdrawal_amount_valid(amount, withdrawal_minimum(external, 10), withdrawable), "valid");
    }

    void withdrawable_balance_drops_the_fraction()
    {
        SessionState s;
        s.winnings_balance = 10.5;
        s.referrals_balance = 0.75;
        // 10.5 + 0.75 = 11.25 becomes 11. Dropping each part's fraction would give 10 + 0 = 10, so
        // the sum itself is truncated.
        QCOMPARE(s.withdrawable_balance(), 11);
        s.referrals_balance = 0.25;
        // 10.5 + 0.25 = 10.75 becomes 10.
        QCOMPARE(s.withdrawable_balance(), 10);
    }

    void payment_logs_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("tail");
        const QString wait = QStringLiteral("Please wait while the payment request is being processed...");
        // Codes 0 and 2 end with the wait line, and codes 1 and 3 share the already-used pair. Any
        // other code, here 9, leaves only the wait line.
        QTest::newRow("0") << "0" << QStringList{"The Payment ID: 123 has been added to the payment queue.", wait};
        QTest::newRow("1") << "1"
                           << QStringList{"The Payment ID: 123 has already been used.",
                                          "Please enter a different payment to increase your gaming balance."};
        QTest::newRow("2") << "2" << QStringList{"The Payment ID: 123 is already in the payment wait queue.", wait};
        QTest::newRow("3") << "3"
                           << QStringList{"The Payment ID: 123 has already been used.",
                                          "Please enter a different payment to increase your gaming balance."};
        QTest::newRow("other") << "9" << QStringList{wait};
    }
    void payment_logs()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, tail);
        // Every payment log starts with the same four-line header: an empty line, 71 dashes, the
        // start time as year-month-day, and 71 dashes. The code decides only the tail.
        const QStringList lines =
            add_payment_log(QStringLiteral("123"), code, QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
        QCOMPARE(lines.mid(0, 4), QStringList({QString(), QString(71, u'-'),
                                               "Add Payment Request Initiated at: 2026-12-12 09:05:07",
                                               QString(71, u'-')}));
        QCOMPARE(lines.mid(4), tail);
    }

    void payment_status_logs()
    {
        // Code 0 reports the top-up and both balances, each passed as text and given the "
        // tokens." suffix. Codes 1 to 3 give one line each and ignore the amount arguments.
        QCOMPARE(payment_status_log("0", "25", "10", "35"),
                 QStringList({"The payment was approved.", "Your gaming account was topped up with 25 tokens.",
                              "Old Deposits Balance: 10 tokens.", "New Deposits Balance: 35 tokens."}));
        QCOMPARE(payment_status_log("1", "", "", ""), QStringList({"The payment has declined."}));
        QCOMPARE(payment_status_log("2", "", "", ""),
                 QStringList({"Your payment request is still pending. Please try again later."}));
        QCOMPARE(payment_status_log("3", "", "", ""), QStringList({"The payment was not found."}));
        // An unknown code gives no lines at all.
        QVERIFY(payment_status_log("7", "", "", "").isEmpty());
    }

    void withdrawal_logs_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("destination_lines");
        QTest::addColumn<QStringList>("result_lines");
        const QStringList in = {"Withdrawal Destination: My Deposits Balance Account"};
        const QStringList ext = {"Withdrawal Destination: My Crypto Wallet", "Currency Type: BTC",
                                 "Wallet Address: bc1q"};
        const QStringList declined = {
            "Withdrawal Request Declined.", "",
            "Error: The Withdrawable Balance on your side does not match the Withdrawable Balance from the server. We "
            "updated your Withdrawable Balance as on our server. If you consider something is wrong on our side "
            "please contact support for assistance."};
        // Internal withdrawals read as processed for code 1 and code 0 alike.
        QTest::newRow("in 1") << "in" << "1" << in << QStringList{"Withdrawal Request Processed."};
        QTest::newRow("in 0") << "in" << "0" << in << QStringList{"Withdrawal Request Processed."};
        // An external request with code 0 is in progress, followed by an empty line and the
        // processing-time note.
        QTest::newRow("ext 0") << "ext" << "0" << ext
                               << QStringList{"Withdrawal Request In Progress...", "",
                                              "NOTE: Payments are processed daily between 14:00 and 16:00 Central "
                                              "European Time (CET). If you notice any errors after submitting a "
                                              "withdrawal request, please contact us before we proceed with the "
                                              "payments."};
        // Code 2 on an external request gives the declined block with the balance-mismatch error.
        QTest::newRow("ext 2") << "ext" << "2" << ext << declined;
        // An unknown code gives no result lines, yet the empty line before them stays in the
        // expected log.
        QTest::newRow("unknown code") << "in" << "5" << in << QStringList{};
    }
    void withdrawal_logs()
    {
        QFETCH(QString, destination);
        QFETCH(QString, code);
        QFETCH(QStringList, destination_lines);
        QFETCH(QStringList, result_lines);
        const QStringList before = {"Deposits Balance: 5", "Winnings Balance: 30", "Referrals Balance: 0",
                                    "Withdrawable Balance: 30"};
        const QStringList after = {"Deposits Balance: 25", "Winnings Balance: 10", "Referrals Balance: 0",
                                   "Withdrawable Balance: 10"};
        // The external flag follows the row's destination while currency and address stay fixed.
        // For "in" rows the log shows only the internal destination line.
        const WithdrawalRequest request{"20", destination == u"ext", "BTC", "bc1q"};
        // This header writes the date as day.month.year, unlike the payment header. The log then
        // lists balances before, request details, balances after and the result, with an empty
        // line before each block after the first.
        QStringList expected = {QString(), QString(71, u'-'), "Withdrawal Request Initiated at: 12.12.2026 14:03:09",
                                QString(71, u'-'), "Account Balances Before Withdrawal Request:"};
        expected << before << QString() << "Withdrawal Request Details:" << "Amount to withdraw: 20";
        expected << destination_lines << QString() << "Account Balances After Withdrawal Request:" << after
                 << QString() << result_lines;
        // The before and after balances arrive as ready-made lines and are copied into the log
        // unchanged.
        QCOMPARE(withdrawal_log(QDateTime(QDate(2026, 12, 12), QTime(14, 3, 9)), before, request, destination, after,
                                code),
                 expected);
    }

    void withdrawal_form()
    {
        // An external request without a currency fails first, then one without an address. An
        // internal request passes with both empty.
        QCOMPARE(withdrawal_form_problem({"20", true, "", "w"}), QStringLiteral("Please select Currency Type before proceeding."));
        QCOMPARE(withdrawal_form_problem({"20", true, "BTC", ""}),
                 QStringLiteral("Please enter a Wallet Address before proceeding."));
        QVERIFY(withdrawal_form_problem({"20", false, "", ""}).isEmpty());
        // An internal request sends "`" for currency and address even when both are filled. The
        // line is the first argument, amount, "in" or "ext", currency and address, each followed
        // by '^'.
        QCOMPARE(withdraw_request("8812", {"20", false, "BTC", "w"}), QStringLiteral("qz_withdraw&8812^20^in^`^`^"));
        QCOMPARE(withdraw_request("8812", {"20", true, "BTC", "bc1q"}),
                 QStringLiteral("qz_withdraw&8812^20^ext^BTC^bc1q^"));
    }

    // A long session's log is kept whole, in a fraction of its length, and
    // written back line for line.
    void the_transaction_log_keeps_a_long_session()
    {
        TransactionLog log;
        QStringList session;
        QDateTime at(QDate(2026, 12, 12), QTime(8, 0));
        // 4000 payment blocks are built, 97 seconds apart, with distinct payment ids and codes
        // cycling 0 to 3, so every block is six lines. The log must store them in under a quarter
        // of their UTF-8 size.
        for (int i = 0; i < 4000; ++i) {
            at = at.addSecs(97);
            session << add_payment_log(QString::number(1000000 + i * 7919), QString::number(i % 4), at);
        }
        log.append(session);
        // A line holding CR LF is split, so it counts as two lines and is written back as two.
        log.append({QStringLiteral("Wallet Address: caf\u00e9\r\nsecond")}); // a line break inside a line
        QCOMPARE(log.line_count(), session.size() + 2);
        // text_bytes is the session joined with '\n' in UTF-8. Requiring over a million bytes
        // gives the size bound a large input to measure against.
        const qsizetype text_bytes = session.join(u'\n').toUtf8().size();
        QVERIFY(text_bytes > 1'000'000);
        QVERIFY2(log.stored_bytes() < text_bytes / 4,
                 qPrintable(QStringLiteral("%1 of %2").arg(log.stored_bytes()).arg(text_bytes)));

        QBuffer out;
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(log.write_to(out));
        // write_to ends every line with CR LF, the last included, so the split leaves a final
        // empty string.
        const QStringList written = QString::fromUtf8(out.data()).split(QStringLiteral("\r\n"));
        QCOMPARE(written.mid(0, session.size()), session);
        QCOMPARE(written.mid(session.size()),
                 QStringList({QStringLiteral("Wallet Address: caf\u00e9"), QStringLiteral("second"), QString()}));
        // text() joins the same lines with '\n' and adds no trailing newline.
        QCOMPARE(log.text(),
                 (session + QStringList{QStringLiteral("Wallet Address: caf\u00e9"), "second"}).join(u'\n'));

        // clear() leaves no lines and an empty text.
        log.clear();
        QCOMPARE(log.line_count(), 0);
        QCOMPARE(log.text(), QString());
    }
};

QTEST_GUILESS_MAIN(TestCashierRules)
#include "test_cashier_rules.moc"
