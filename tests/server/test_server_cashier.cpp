// The records the cashier, games and admin windows read: searches by date,
// payments with top-up cards, withdrawals, games by date, server statistics.

#include "server_harness.h"

#include <QDate>
#include <QRegularExpression>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// Today's date as yyyy-MM-dd. The date searches send it in this form, and a ticket row's date
// field is compared with it.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Sends a date search for the player's own name and returns the records parsed from field 1 on.
// The defaults call today() at each call, so a plain search covers only the current day. When the
// reply's field 3 differs from the number of parsed records, one row holding "count mismatch" is
// returned instead, so a size or field check fails rather than reading a reply whose count is
// wrong.
QList<QStringList> search(Player &p, QStringView request, const QString &from = today(), const QString &to = today())
{
    p->send(request, {p.name, from, to});
    // The reply's command is the request without its trailing '&' plus "_responce", e.g.
    // "qz_get_tickets&" gives "qz_get_tickets_responce".
    const QString reply = request.chopped(1).toString() + QStringLiteral("_responce");
    const QStringList f = p->take(reply);
    const QList<QStringList> records = WireClient::records(f, 1);
    if (f.value(3) != QString::number(records.size()))
        return {{QStringLiteral("count mismatch")}};
    return records;
}

// One game in r5 with anna, bruno and carla: anna wins round 1 on 17.
void play_a_game(Harness &h, Player &a, Player &b, Player &c)
{
    // All three buy a seat in r5, and each join must answer "0".
    for (Player *p : {&a, &b, &c})
        QCOMPARE(h.join(*p, "r5"), QStringLiteral("0"));
    QVERIFY(h.advance_through("start game"));
    // Only anna bets, in round 1, stating the 2000 her seat starts with.
    QCOMPARE(h.bet(a, 1, 2000, "<17>25</17>"), QStringLiteral("0"));
    // Advances step by step until the game leaves the Playing stage, so every round is settled
    // before a test reads its records.
    while (h.server.game().stage() == GameCycle::Stage::Playing)
        QVERIFY(h.server.advance());
}

} // namespace

class TestServerCashier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test function, so the database check applies to every test in
    // this class.
    void initTestCase() { DK_SKIP_WITHOUT_TEST_DATABASE(); }

    void history_of_a_game()
    {
        Harness h;
        Player a = h.player("anna");
        // bruno and carla are made with "anna" as second argument; her referral, fan and earnings
        // searches below list both of them.
        Player b = h.player("bruno", "anna");
        Player c = h.player("carla", "anna");
        play_a_game(h, a, b, c);
        // Read after the game ended; the ticket and winnings rows must carry this id.
        const QString game = h.server.game().game_id();

        // Before any payment anna has one deposit row, the welcome one of 100.
        QCOMPARE(search(a, u"qz_get_deposits&").size(), 1);
        QCOMPARE(search(a, u"qz_get_deposits&").value(0).mid(0, 2), (QStringList{"welcome", "100"}));
        const QList<QStringList> tickets = search(a, u"qz_get_tickets&");
        QCOMPARE(tickets.size(), 1);
        // Field 1 is the game id, then "house" and the r5 ticket price of 5.
        QCOMPARE(tickets[0].mid(1, 3), (QStringList{game, "house", "5"}));
        // Field 4 is the time of purchase and field 5 its date.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(tickets[0][4]).hasMatch());
        QCOMPARE(tickets[0][5], today());

        QCOMPARE(search(a, u"qz_get_referrals&").size(), 2);
        QCOMPARE(search(a, u"qz_get_referrals&").value(0).value(0), QStringLiteral("bruno"));
        QCOMPARE(search(a, u"qz_get_fans&").size(), 2);
        const QList<QStringList> earnings = search(a, u"qz_get_referral_earnings&");
        QCOMPARE(earnings.size(), 2);
        // One row per referred player, bruno's before carla's, each with 5 as the first value
        // after the name.
        QCOMPARE(earnings[0].mid(0, 4), (QStringList{"bruno", "5", "0.5", "0.5"}));
        QCOMPARE(earnings[1].mid(0, 4), (QStringList{"carla", "5", "1", "0.5"}));

        // anna's prize of 6 is shared with her lover, the house: the row is
        // listed whole with the lover, and the client shows each one half.
        // bruno and carla love anna, so her list holds their prizes as well.
        const QList<QStringList> won = search(a, u"qz_get_winnings&");
        QCOMPARE(won.size(), 3);
        // anna's own prize row: 6 for first place, listed whole with "house" as the one it is
        // shared with.
        QCOMPARE(won[0].mid(1, 4), (QStringList{game, "anna", "house", "6"}));
        // Equal balances: bruno joined first, so he holds the 2nd place.
        QCOMPARE(won[1].mid(2, 3), (QStringList{"bruno", "anna", "4.2"}));
        QCOMPARE(won[2].mid(2, 3), (QStringList{"carla", "anna", "1.8"}));
        // bruno is nobody's lover here, so his list holds only his own prize row.
        QCOMPARE(search(b, u"qz_get_winnings&").size(), 1);

        // A range whose start lies after its end finds nothing. So does a range in the past, and
        // an unreadable start date gives an empty answer rather than a count mismatch.
        QCOMPARE(search(a, u"qz_get_tickets&", today(), QDate::currentDate().addDays(-1).toString(Qt::ISODate)).size(),
                 0);
        QCOMPARE(search(a, u"qz_get_tickets&", "2001-01-01", "2001-01-02").size(), 0);
        QCOMPARE(search(a, u"qz_get_tickets&", "not a date", today()).size(), 0);
        // Somebody else's records are not for searching.
        a->send(u"qz_get_tickets&", {"bruno", today(), today()});
        // Asking with another player's name gets "0" in field 1; search() is not used because it
        // reads the count from field 3.
        QCOMPARE(a->take(u"qz_get_tickets_responce").value(1), QStringLiteral("0"));
    }

    void games_by_date()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        Player c = h.player("carla");
        play_a_game(h, a, b, c);
        // The games search takes a single date, not a range.
        a->send(u"qz_get_games&", {today()});
        const QStringList f = a->take(u"qz_get_games_responce");
        const QList<QStringList> games = WireClient::records(f, 1);
        QCOMPARE(games.size(), 1);
        const QStringList g = games[0];
        // A game row has 92 fields at fixed offsets: two per room from field 5 on, r100 at 5 and
        // r5 at 26, then the first place from 28.
        QCOMPARE(g.size(), 92);
        QCOMPARE(g.mid(2, 3), (QStringList{"1", "1114112", "0"}));
        QCOMPARE(g.mid(5, 2), (QStringList{"3", "0"}));  // r100: no game
        QCOMPARE(g.mid(26, 2), (QStringList{"2", "0"})); // r5: played, Keepers
        // The first place reads: prize 6, anna, a "`" field, her lover "house", another "`", then
        // her final balance 2875.
        QCOMPARE(g.mid(28, 6), (QStringList{"6", "anna", "`", "house", "`", "2875"}));
        // The last three fields repeat the 2000, 5000 and 3 that the game data sends at fields 59
        // to 61.
        QCOMPARE(g.mid(89, 3), (QStringList{"2000", "5000", "3"}));
        a->send(u"qz_get_games&", {"2001-01-01"});
        // A date without games answers a count of "0", an empty "`" field and "0".
        QCOMPARE(a->take(u"qz_get_games_responce").mid(1), (QStringList{"0", "`", "0"}));
    }

    void payments_with_top_up_cards()
    {
        Harness h;
        Player a = h.player("anna");
        // The operator command makes a card worth 25; its id is the last word of the answer and
        // has 13 characters.
        const QString answer = h.server.run_command(QStringLiteral("card 25"));
        const QString payment = answer.section(u' ', -1);
        QCOMPARE(payment.size(), 13);
        const auto add = [&](const QString &id) {
            a->send(u"qz_add_payment&", {a.name, id});
            return a->take(u"qz_add_payment_responce").mid(1);
        };
        const auto status = [&](const QString &id) {
            a->send(u"qz_get_payment_status&", {a.id, id});
            return a->take(u"qz_get_payment_status_responce").mid(1);
        };
        QCOMPARE(add(payment), (QStringList{payment, "0"}));
        // The same card added twice: the first add answers "0", the second "2".
        QCOMPARE(add(payment), (QStringList{payment, "2"}));
        QCOMPARE(status(payment), (QStringList{payment, "25", "0"}));
        // 12500 is the 10000 a new player holds plus 2500, that is 25 tokens at 100 units each.
        QCOMPARE(h.balances(a).deposits, qint64(12500));
        // Queried again after the balances were read, the card's state is "1", and a further add
        // now answers "1".
        QCOMPARE(status(payment).value(2), QStringLiteral("1"));
        QCOMPARE(add(payment).value(1), QStringLiteral("1"));
        // An unknown 13-digit id is answered "0" by the add, yet its status is "3".
        QCOMPARE(add("1234567890123").value(1), QStringLiteral("0"));
        QCOMPARE(status("1234567890123").value(2), QStringLiteral("3"));
        // The card left a second deposit row next to the welcome one.
        QCOMPARE(search(a, u"qz_get_deposits&").size(), 2);
    }

    void withdrawals()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        Player c = h.player("carla");
        a->send(u"qz_remove_my_lover&", {a.id});
        play_a_game(h, a, b, c); // anna wins 6 tokens, all hers
        const auto withdraw = [&](const QStringList &values) {
            a->send(u"qz_withdraw&", QStringList{a.id} + values);
            return a->take(u"qz_withdraw_responce").mid(1);
        };
        QCOMPARE(withdraw({"7", "in", "`", "`"}).value(0), QStringLiteral("2"));             // more than there is
        QCOMPARE(withdraw({"2", "in", "`", "`"}), (QStringList{"1", "in", "97", "4", "0"})); // to the deposits
        QCOMPARE(withdraw({"3", "ext", "BTC", "bc1qwallet"}).value(0), QStringLiteral("2")); // below the minimum
        QCOMPARE(withdraw({"4", "ext", "XYZ", "bc1qwallet"}).value(0), QStringLiteral("2"));
        const QList<QStringList> rows = search(a, u"qz_get_withdraws&");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].mid(1, 5), (QStringList{"2", "in", "`", "`", "1"}));
    }

    void the_payments_desk_settles_external_withdrawals()
    {
        ServerOptions o = test_options();
        // With a minimum of 1, external withdrawals of 2 and 3 tokens are accepted.
        o.min_withdrawal = 1;
        Harness h(o);
        Player a = h.player("anna");
        Player b = h.player("bruno");
        Player c = h.player("carla");
        a->send(u"qz_remove_my_lover&", {a.id});
        play_a_game(h, a, b, c); // anna wins 6 tokens, all hers
        QCOMPARE(h.server.run_command(QStringLiteral("withdrawals")), QStringLiteral("no withdrawals waiting"));
        for (const QString &amount : {QStringLiteral("2"), QStringLiteral("3")}) {
            a->send(u"qz_withdraw&", {a.id, amount, "ext", "BTC", "bc1qwallet"});
            QCOMPARE(a->take(u"qz_withdraw_responce").value(1), QStringLiteral("0"));
        }
        // 600 units of prize minus 200 and 300 leaves 100.
        QCOMPARE(h.balances(a).winnings, qint64(100));
        const QStringList queue = h.server.run_command(QStringLiteral("withdrawals")).split(u'\n');
        // A header line plus one line per waiting withdrawal, each starting with its id.
        QCOMPARE(queue.size(), 3);
        QVERIFY(queue[1].contains(QStringLiteral("anna  2  BTC  bc1qwallet")));
        const QString first = queue[1].section(u' ', 0, 0);
        const QString second = queue[2].section(u' ', 0, 0);

        QVERIFY(h.server.run_command(QStringLiteral("process ") + first).contains(QStringLiteral("marked processed")));
        // A second process of the same id is refused, because it is no longer waiting.
        QVERIFY(h.server.run_command(QStringLiteral("process ") + first).contains(QStringLiteral("is not waiting")));
        QVERIFY(h.server.run_command(QStringLiteral("decline ") + second).contains(QStringLiteral("returned")));
        QVERIFY(h.server.run_command(QStringLiteral("decline x")).startsWith(QStringLiteral("usage")));
        // 100 + 300 = 400 once the declined withdrawal is returned.
        QCOMPARE(h.balances(a).winnings, qint64(400)); // the declined 3 came back
        QCOMPARE(h.server.run_command(QStringLiteral("withdrawals")), QStringLiteral("no withdrawals waiting"));
        QVERIFY(h.server.run_command(QStringLiteral("help")).contains(QStringLiteral("decline ID")));

        const QList<QStringList> rows = search(a, u"qz_get_withdraws&");
        QCOMPARE(rows.size(), 2);
        // Field 5 is "1" for the processed row and "2" for the declined one; field 8 carries a
        // full timestamp.
        QCOMPARE(rows[0].value(5), QStringLiteral("1"));
        QCOMPARE(rows[1].value(5), QStringLiteral("2"));
        QVERIFY(QDateTime::fromString(rows[0].value(8), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
    }

    void server_statistics_for_administrators_only()
    {
        ServerOptions o = test_options();
        o.admin_password = QStringLiteral("root-pw");
        Harness h(o);
        Player a = h.player("anna");
        a->send(u"qz_get_srs_data&");
        // Sent after the statistics request; once its answer is taken, a statistics answer sent to
        // anna would already have arrived.
        a->send(u"qz_get_user_login_status&");
        a->take(u"qz_get_user_login_status_responce");
        QVERIFY(!a->has(u"qz_get_srs_data_responce"));
        auto admin = h.connect();
        QCOMPARE(h.login(*admin, h.server.admin_serial(), "root-pw").value(1), QStringLiteral("0"));
        admin->send(u"qz_get_srs_data&");
        const QStringList f = admin->take(u"qz_get_srs_data_responce");
        QCOMPARE(f.size(), 184);
        // Field 22 = 3 * 8 - 2 must count at least the logins made so far.
        QVERIFY(f[3 * 8 - 2].toInt() >= 1); // logins counted (module 8)
        QVERIFY(to_time_of_day(f[181]).has_value());
        QVERIFY(to_time_of_day(f[182]).has_value());
    }
};

// Builds a main() that runs the tests under a QCoreApplication; the moc include is needed because
// the class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestServerCashier)
#include "test_server_cashier.moc"
