// Scenarios of whole games through protocol players: the game data, joins,
// bets, wins and losses, both endings, exits, cancellation, forced exit,
// and the books that must balance through all of it.

#include "core/net/message_catalogue.h"
#include "core/net/wire_values.h"
#include "server/game/settlement.h"
#include "server_harness.h"

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// Logs in again on the player's open connection with the same serial, password hash, bios, disk
// and a last field of "1". It takes the login reply and returns the game data line that follows
// it. Clearing first keeps an earlier game data line from being returned.
QStringList load_of(Player &p)
{
    p->clear();
    p->send(u"qz_user_login&", {p.serial, md5(p.password), p.bios, p.disk, QStringLiteral("1")});
    p->take(u"qz_user_login_responce");
    return p->take(u"qz_load_game_responce");
}

} // namespace

class TestServerGame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { DK_SKIP_WITHOUT_TEST_DATABASE(); }

    // Reads the game data of a login field by field, first before any game runs and again after r5
    // has started.
    void game_data_has_every_field_in_place()
    {
        Harness h;
        QVERIFY(h.started);
        Player a = h.player(QStringLiteral("anna"));
        QStringList f = load_of(a);
        // Field 0 is the command, so the values sit at 1 to 109.
        QCOMPARE(f.size(), 110); // the name and 109 values
        QCOMPARE(f[0], QStringLiteral("qz_load_game_responce"));
        for (int room = 0; room < 5; ++room) {
            // Each of the five rooms has six values starting at 1 + 6 * room, e.g. fields 7 to 12
            // for the second room.
            const int base = 1 + 6 * room;
            QCOMPARE(f.mid(base, 6), (QStringList{"50", "35", "15", "80", "10", "10"}));
        }
        const BetLimits limits = BetLimits::defaults();
        // Fields 31 to 58 are the 28 default bet limits, in order.
        for (int i = 0; i < 28; ++i)
            QCOMPARE(f[31 + i].toInt(), limits.values[std::size_t(i)]);
        QCOMPARE(f[59], QStringLiteral("2000"));
        QCOMPARE(f[60], QStringLiteral("5000"));
        QCOMPARE(f[61], QStringLiteral("3"));
        QCOMPARE(f[63], QStringLiteral("20"));
        QVERIFY(to_flag(f[66]).has_value());
        // Before any game, the per-room blocks at 69 to 73 and 84 to 88 are all zeros.
        QCOMPARE(f.mid(69, 5), (QStringList{"0", "0", "0", "0", "0"}));
        QCOMPARE(f[79], QStringLiteral("1"));
        QVERIFY(to_time_of_day(f[81]).has_value());
        QVERIFY(to_time_of_day(f[83]).has_value());
        QCOMPARE(f.mid(84, 5), (QStringList{"0", "0", "0", "0", "0"}));
        QCOMPARE(f.mid(89, 5), (QStringList{"0", "0", "0", "0", "0"}));
        QCOMPARE(f[94], QStringLiteral("`"));
        QCOMPARE(f[95], QStringLiteral("30"));
        QCOMPARE(f.mid(96, 6), QStringList(6, QStringLiteral("`"))); // no web site, no pages
        QVERIFY(f[103].contains(u'|'));
        QVERIFY(to_decimal(f[105]).has_value());
        QCOMPARE(f[106], h.server.game().game_id());
        QCOMPARE(f.mid(107, 2), (QStringList{"0", "0"}));
        QVERIFY(to_int32(f[109]).has_value());

        // Seats and the round show once the game runs: anna's seat in r5
        // is counted at the r5 positions of the wire order (r0, r100, r5, ...).
        Player b = h.player(QStringLiteral("bruno"));
        // Both join r5, third in wire order, so after the start index 2 of the blocks at 69 and 74
        // shows 2.
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r5"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        f = load_of(a);
        QCOMPARE(f.size(), 110);
        QCOMPARE(f.mid(69, 5), (QStringList{"0", "0", "2", "0", "0"}));
        QCOMPARE(f.mid(74, 5), (QStringList{"0", "0", "2", "0", "0"}));
        // Room states as qz_start_game sends them: r5 runs with "1", and the empty rooms show "3".
        QCOMPARE(f.mid(84, 5), (QStringList{"3", "3", "1", "3", "3"}));
        QCOMPARE(f.mid(107, 2), (QStringList{"1", "1"}));
        QVERIFY(f[109].toInt() >= 19 && f[109].toInt() <= 20);
        // The players line arrived with the login inside load_of; it lists the two seats with anna
        // first.
        const QList<QStringList> players = WireClient::records(a->take(u"qz_broadcast_game_players"), 1);
        QCOMPARE(players.size(), 2);
        // The record holds the name, "`", "house", "`", "house", the room and the seat's balance
        // of 2000.
        QCOMPARE(players[0], (QStringList{"anna", "`", "house", "`", "house", "r5", "2000"}));
    }

    void plays_a_keepers_game()
    {
        Harness h;
        // Everything a client receives must be a line its dispatcher knows.
        Player watcher = h.player(QStringLiteral("watcher"));
        QStringList heard;
        QObject::connect(watcher.wire.get(), &WireClient::line_received, [&](const QString &l) { heard.append(l); });
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        Player c = h.player(QStringLiteral("carla"));
        // Sum of all books before the game. Tokens only move between accounts, so the sum must be
        // the same at the end.
        const qint64 books = h.books().total();
        for (Player *p : {&a, &b, &c})
            QCOMPARE(h.join(*p, "r5"), QStringLiteral("0"));
        // 10000 minus the r5 ticket of 500 units.
        QCOMPARE(h.balances(a).deposits, qint64(9500));
        const QList<QStringList> joins = WireClient::records(a->take(u"qz_broadcast_join_game_events"), 1);
        QCOMPARE(joins.value(0), (QStringList{"anna", "`", "house", "`", "house", "r5"}));

        QVERIFY(h.advance_through("start game"));
        QCOMPARE(a->take(u"qz_start_game").mid(1), (QStringList{"3", "3", "1", "3", "3"}));
        QCOMPARE(a->take(u"qz_round_start").value(1), QStringLiteral("1"));

        // Round 1 lands on 17 (black): anna's straight pays 35:1, bruno's red loses.
        QCOMPARE(h.bet(a, 1, 2000, "<17>25</17>"), QStringLiteral("0"));
        // bruno's 100 on 145, red per the comment above; 17 lands, so it is lost.
        QCOMPARE(h.bet(b, 1, 2000, "<145>100</145>"), QStringLiteral("0"));
        // The two bets may leave in one batch or in two, depending on when the batch timer fires.
        QList<QStringList> bets;
        // Collects the records of each bets batch carla receives until two have come.
        QVERIFY(QTest::qWaitFor([&] {
            for (const QStringList &line : c->take_all(u"qz_broadcast_players_bets"))
                bets += WireClient::records(line, 1);
            return bets.size() >= 2;
        }));
        QCOMPARE(bets.size(), 2);
        QCOMPARE(bets[0].mid(0, 3), (QStringList{"anna", "r5", "<17>25</17>"}));
        // Field 3 is a stamp that must lie above the game's stamp floor.
        QVERIFY(bets[0][3].toDouble() > double(h.server.game().stamp_floor()));

        QVERIFY(h.advance_through("close round"));
        QCOMPARE(c->take(u"qz_round_stop").mid(1), (QStringList{"1", "17"}));
        const QList<QStringList> winners = WireClient::records(c->take(u"qz_broadcast_round_winners"), 1);
        // anna's straight returns 25 * 36 = 900, leaving 2000 - 25 + 900 = 2875.
        QCOMPARE(winners, (QList<QStringList>{{"anna", "r5", "900", "2875"}}));
        QVERIFY(c->has(u"qz_after_round_winners"));

        // Rounds 2 and 3 without bets, then the end in Keepers Mode.
        QVERIFY(h.advance_through("close round"));
        QVERIFY(h.advance_through("close round"));
        const QStringList end = c->take(u"qz_end_game");
        // "0" marks Keepers Mode; the Dasher test below gets "1" with its mode text.
        QCOMPARE(end.mid(1, 3), (QStringList{"r5", "0", "2"}));
        // Places go by balance: 2875, 2000, 1900. The prizes 6, 4.2 and 1.8 are 50, 35 and 15
        // percent of a 12-token pool, which is 80 percent of three 5-token tickets.
        QCOMPARE(end.mid(6, 4), (QStringList{"anna", "house", "2875", "6"}));
        QCOMPARE(end.mid(10, 4), (QStringList{"carla", "house", "2000", "4.2"}));
        QCOMPARE(end.mid(14, 4), (QStringList{"bruno", "house", "1900", "1.8"}));
        // The last field lists the numbers landed in rounds 1 to 3, 17 first.
        QCOMPARE(c->take(u"qz_after_game").mid(1), (QStringList{"1", "1114112", "0", "17,34,14"}));

        // Each prize is shared with the lover (the referrer, at first).
        a->send(u"qz_get_player_earnings&", {a.id});
        // anna's half of her 6-token prize; the other half went to her lover.
        QCOMPARE(a->take(u"qz_get_player_earnings_responce").mid(1), (QStringList{"3", "0"}));
        const Account house = *h.server.accounts().house();
        const Balances hb = h.server.bank().balances(house.id);
        // The house holds half of each prize: 300 + 210 + 90 units, half of 6, 4.2 and 1.8 tokens.
        QCOMPARE(hb.winnings, qint64(300 + 210 + 90));
        // Of the 1500 units paid for tickets, 1200 became prizes, 150 went to referrals and 150
        // stay with the system.
        QCOMPARE(hb.referrals, qint64(150));
        QCOMPARE(h.books().total(), books);
        // Nothing is left held once the game is over.
        QCOMPARE(h.books().held, qint64(0));
        QCOMPARE(h.books().system, qint64(150));

        QVERIFY(heard.size() > 20);
        for (const QString &line : std::as_const(heard)) {
            QVERIFY2(line.contains(u'&'), qPrintable(line));
            // Each heard line must name a command the message catalogue knows.
            QVERIFY2(message_gate(WireClient::command_of(line)) != MessageGate::Unknown, qPrintable(line));
        }
    }

    void dasher_takes_the_pool_at_a_rounds_end()
    {
        ServerOptions o = test_options();
        // An end balance of 2500 lets a seat that passes it end its room at that round's end.
        o.end_balance = 2500;
        Harness h(o);
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        a->send(u"qz_remove_my_lover&", {a.id});
        // Without a lover anna keeps her whole prize; the answer's field 1 is "`".
        QCOMPARE(a->take(u"qz_remove_my_lover_responce").value(1), QStringLiteral("`"));
        const qint64 books = h.books().total();
        QCOMPARE(h.join(a, "r10"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r10"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        // 25 on 17 and 50 on 40: 17 lands, so 2000 - 75 + 900 = 2825, past 2500.
        QCOMPARE(h.bet(a, 1, 2000, "<17>25</17><40>50</40>"), QStringLiteral("0"));
        QVERIFY(h.advance_through("close round"));
        const QStringList end = b->take(u"qz_end_game");
        QCOMPARE(end.mid(1, 5), (QStringList{"r10", "1", "2", "Dasher Mode | Round 1 of 3", "16"}));
        // The winner takes 16 tokens, 80 percent of two 10-token tickets, and has no lover to
        // share with.
        QCOMPARE(end.mid(6, 4), (QStringList{"anna", "`", "2825", "16"}));
        // The only running room ended: the game ends without rounds 2 and 3.
        QCOMPARE(b->take(u"qz_after_game").value(4), QStringLiteral("17"));
        // The 16 tokens as 1600 units, all in anna's winnings.
        QCOMPARE(h.balances(a).winnings, qint64(1600));
        QCOMPARE(h.books().total(), books);
    }

    void exit_during_ticket_sales_is_refunded()
    {
        Harness h;
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        QCOMPARE(h.join(a, "r25"), QStringLiteral("0"));
        // 10000 minus the r25 ticket of 2500 units.
        QCOMPARE(h.balances(a).deposits, qint64(7500));
        a->send(u"qz_exit_game&", {a.entry});
        // The exit answers "0" and the deposits in tokens, 100 again after the refund.
        QCOMPARE(a->take(u"qz_exit_game_responce").mid(1), (QStringList{"0", "100"}));
        QCOMPARE(WireClient::records(b->take(u"qz_broadcast_exit_game_events"), 1),
                 (QList<QStringList>{{"anna", "house", "house", "r25"}}));
        // The refunded seat is no longer counted in r25.
        QCOMPARE(h.server.game().room(RoomId::R25).tickets, 0);
        // A player may change rooms before the start.
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        // The r5 ticket costs 500 units, so after moving rooms 9500 is left.
        QCOMPARE(h.balances(a).deposits, qint64(9500));
    }

    void exit_while_running_forfeits_the_seat()
    {
        Harness h;
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        const qint64 books = h.books().total();
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r5"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        b->send(u"qz_exit_game&", {b.entry});
        // No refund once the game runs: bruno's deposits stay at 95 tokens.
        QCOMPARE(b->take(u"qz_exit_game_responce").mid(1), (QStringList{"0", "95"}));
        QVERIFY(h.advance_through("close round"));
        QVERIFY(h.advance_through("close round"));
        QVERIFY(h.advance_through("close round"));
        // The pool is 8 tokens, 80 percent of two 5-token tickets; anna placed no bets and still
        // has 2000.
        const QStringList end = a->take(u"qz_end_game");
        // Both tickets are in the pool (800), anna takes all of it as the only keeper.
        QCOMPARE(end.mid(6, 4), (QStringList{"anna", "house", "2000", "8"}));
        // No second place, as only one seat is left to rank.
        QCOMPARE(end.value(10), QStringLiteral("`"));
        QCOMPARE(h.books().total(), books);
    }

    void a_room_without_enough_players_is_canceled()
    {
        Harness h;
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        const qint64 books = h.books().total();
        QCOMPARE(h.join(a, "r10"), QStringLiteral("0"));
        // 10000 minus the r10 ticket of 1000 units.
        QCOMPARE(h.balances(a).deposits, qint64(9000));
        b.wire->clear();
        QVERIFY(h.advance_through("start game"));
        // All five rooms show "3": r10 had only one player and the others none.
        QCOMPARE(b->take(u"qz_start_game").mid(1), (QStringList{"3", "3", "3", "3", "3"}));
        // No room runs: the game is over at once.
        QCOMPARE(b->take(u"qz_after_game").value(4), QStringLiteral("`"));
        // The ticket of the room that did not run is refunded in full.
        QCOMPARE(h.balances(a).deposits, qint64(10000));
        QCOMPARE(h.books().total(), books);
        a->send(u"qz_exit_game&", {a.entry});
        QCOMPARE(a->take(u"qz_exit_game_responce").mid(1), (QStringList{"0", "100"}));
        // After the game, joins answer "2" until the next game sells tickets.
        QCOMPARE(h.join(b, "r100"), QStringLiteral("2")); // no ticket sales during the pause
    }

    void forced_exit_calls_the_game_off()
    {
        Harness h;
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        const qint64 books = h.books().total();
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r5"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        QCOMPARE(h.bet(a, 1, 2000, "<17>25</17>"), QStringLiteral("0"));
        a->clear();
        // The operator command ends the game while round 1 is open and a bet is on the table.
        h.server.run_command(QStringLiteral("exit"));
        QTRY_COMPARE(a->pending().value(0), QStringLiteral("qz_force_all_players_exit_game&"));
        QVERIFY(!a->take(u"qz_force_all_players_exit_game").isEmpty());
        Harness::settle();
        // One exit event for each of the two seats.
        QCOMPARE(b->take_all(u"qz_broadcast_exit_game_events").size(), 2);
        const QStringList end = a->take(u"qz_end_game");
        // Field 3 is "3" here, where a game that ran to its end sends "2".
        QCOMPARE(end.mid(1, 3), (QStringList{"r5", "0", "3"}));
        QVERIFY(a->has(u"qz_after_game"));
        // Both tickets are refunded, so deposits are back at 10000.
        QCOMPARE(h.balances(a).deposits, qint64(10000));
        QCOMPARE(h.balances(b).deposits, qint64(10000));
        QCOMPARE(h.books().total(), books);
        // The client leaves its table later; the seat is gone but the answer is "0".
        a->send(u"qz_exit_game&", {a.entry});
        QCOMPARE(a->take(u"qz_exit_game_responce").mid(1), (QStringList{"0", "100"}));
        // The next step is announcing a new game.
        QCOMPARE(h.server.game().pending_step(), QStringLiteral("announce game"));
    }

    void bets_are_checked_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("round");
        QTest::addColumn<int>("balance");
        QTest::addColumn<QString>("bets");
        QTest::addColumn<QString>("code");
        // Codes as these rows use them: "0" accepted, "1" an entry that is not the player's, "2" a
        // round that is not open, "3" a wrong balance or bet.
        QTest::newRow("accepted") << "own" << 1 << 2000 << "<17>5</17><145>20</145>"
                                  << "0";
        QTest::newRow("other's entry") << "other" << 1 << 2000 << "<17>5</17>"
                                       << "1";
        QTest::newRow("unknown entry") << "999" << 1 << 2000 << "<17>5</17>"
                                       << "1";
        QTest::newRow("wrong round") << "own" << 2 << 2000 << "<17>5</17>"
                                     << "2";
        QTest::newRow("wrong balance") << "own" << 1 << 1999 << "<17>5</17>"
                                       << "3";
        // 25 is the most a straight takes here, so 26 is refused.
        QTest::newRow("over the straight limit") << "own" << 1 << 2000 << "<17>26</17>"
                                                 << "3";
        // Likewise 500 for red, so 501 is refused.
        QTest::newRow("over the red limit") << "own" << 1 << 2000 << "<145>501</145>"
                                            << "3";
        QTest::newRow("malformed") << "own" << 1 << 2000 << "<17>5"
                                   << "3";
        QTest::newRow("no bets") << "own" << 1 << 2000 << "`"
                                 << "3";
    }
    void bets_are_checked()
    {
        QFETCH(QString, entry);
        QFETCH(int, round);
        QFETCH(int, balance);
        QFETCH(QString, bets);
        QFETCH(QString, code);
        Harness h;
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r5"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        // "own" keeps anna's entry, "other" takes bruno's, and any other value is used as the
        // entry itself.
        a.entry = entry == u"own" ? a.entry : entry == u"other" ? b.entry : entry;
        QCOMPARE(h.bet(a, round, balance, bets), code);
    }

    void bets_close_with_the_round_and_over_the_balance()
    {
        ServerOptions o = test_options();
        // A start balance of 30 makes the balance checks easy to reach; the high end balance keeps
        // a room from ending early.
        o.start_balance = 30;
        o.end_balance = 100000;
        Harness h(o);
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r5"), QStringLiteral("0"));
        // Round 0 before the start is not an open round.
        QCOMPARE(h.bet(a, 0, 30, "<17>5</17>"), QStringLiteral("2")); // no round yet
        QVERIFY(h.advance_through("start game"));
        QCOMPARE(h.bet(a, 1, 30, "<17>25</17><145>10</145>"), QStringLiteral("3")); // 35 > 30
        QCOMPARE(h.bet(a, 1, 30, "<145>10</145>"), QStringLiteral("0"));
        // The stated balance must follow what is left: 30 - 10 = 20, then 20 - 10 = 10.
        QCOMPARE(h.bet(a, 1, 20, "<146>10</146>"), QStringLiteral("0")); // a second set, from what is left
        QCOMPARE(h.bet(a, 1, 10, "<146>5</146>"), QStringLiteral("0"));  // more chips on the same spot
        QVERIFY(h.advance_through("close round"));
        // Round 1 has closed, so its bets are refused.
        QCOMPARE(h.bet(a, 1, 5, "<17>5</17>"), QStringLiteral("2")); // bets are closed
    }

    // All the chips a player puts on one spot in a round are one bet, in one
    // set or several: the kind's limits hold for their sum (25 on a straight).
    void a_spot_holds_one_bet_per_round_data()
    {
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("heard");    // the first set as the others hear of it
        QTest::addColumn<QString>("returned"); // anna's return when 17 lands
        // Chips on one spot within a set are merged, so 10 + 15 on 17 is heard as a single 25.
        QTest::newRow("two chips in one set")
            << QStringList{"<17>10</17><145>20</145><17>15</17>"} << QStringList{"0"} << "<17>25</17><145>20</145>"
            << "900";
        // 20 + 6 = 26 is over the straight limit of 25, so the set is refused and nothing is
        // heard.
        QTest::newRow("two chips over the limit together")
            << QStringList{"<17>20</17><17>6</17>"} << QStringList{"3"} << "" << "";
        // Only the first set is checked as heard; together the 25 on 17 returns 25 * 36 = 900.
        QTest::newRow("a later set adds to the spot")
            << QStringList{"<17>10</17>", "<17>15</17>"} << QStringList{"0", "0"} << "<17>10</17>" << "900";
        // The second set would make 26, so it is refused and only 20 * 36 = 720 comes back.
        QTest::newRow("a later set over the limit")
            << QStringList{"<17>20</17>", "<17>6</17>"} << QStringList{"0", "3"} << "<17>20</17>" << "720";
    }
    void a_spot_holds_one_bet_per_round()
    {
        QFETCH(QStringList, sets);
        QFETCH(QStringList, codes);
        QFETCH(QString, heard);
        QFETCH(QString, returned);
        Harness h;
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        const qint64 books = h.books().total();
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r5"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        b->clear();
        qint64 balance = 2000;
        for (int i = 0; i < sets.size(); ++i) {
            QCOMPARE(h.bet(a, 1, balance, sets[i]), codes[i]);
            // Each accepted set lowers the balance the next set must state by that set's total.
            if (codes[i] == u"0")
                balance -= bets_total(*parse_bets(sets[i]));
        }
        Harness::settle();
        // Waits up to 5 s only when a bet is expected to be heard.
        const QList<QStringList> bets =
            WireClient::records(b->take(u"qz_broadcast_players_bets", heard.isEmpty() ? 0 : 5000), 1);
        QCOMPARE(bets.value(0).value(2), heard);
        QVERIFY(h.advance_through("close round"));
        const QList<QStringList> winners = WireClient::records(b->take(u"qz_broadcast_round_winners"), 1);
        QCOMPARE(winners.value(0).value(2), returned);
        // The new balance is what was left plus the return, e.g. 2000 - 25 + 900 = 2875.
        if (!returned.isEmpty())
            QCOMPARE(winners.value(0).value(3), QString::number(balance + returned.toLongLong()));
        QCOMPARE(h.books().total(), books);
    }

    // One seat per player and game: a player who left a running game, or
    // lost the connection to it, cannot buy a second seat. A seat left by
    // an exit is given up; a seat whose player dropped stays to the end,
    // ranks with its balance and places no bets, and nobody hears of an exit.
    void a_seat_paid_for_stays_paid_for_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("seat_stays");
        QTest::newRow("exit") << "exit" << false;
        QTest::newRow("lost connection") << "lost" << true;
        QTest::newRow("logout") << "logout" << true;
    }
    void a_seat_paid_for_stays_paid_for()
    {
        QFETCH(QString, how);
        QFETCH(bool, seat_stays);
        Harness h;
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        Player c = h.player(QStringLiteral("carla"));
        const qint64 books = h.books().total();
        for (Player *p : {&a, &b, &c})
            QCOMPARE(h.join(*p, "r5"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        // Round 1 lands on 17: anna's straight makes her 2875, bruno's red 1900.
        QCOMPARE(h.bet(a, 1, 2000, "<17>25</17>"), QStringLiteral("0"));
        QCOMPARE(h.bet(b, 1, 2000, "<145>100</145>"), QStringLiteral("0"));
        b->clear();
        // An exit gives the seat up and is broadcast; a logout or lost connection shows only as a
        // logout event.
        if (how == u"exit") {
            a->send(u"qz_exit_game&", {a.entry});
            QCOMPARE(a->take(u"qz_exit_game_responce").value(1), QStringLiteral("0"));
            QCOMPARE(WireClient::records(b->take(u"qz_broadcast_exit_game_events"), 1).value(0).value(0),
                     QStringLiteral("anna"));
        } else {
            if (how == u"logout")
                a->send(u"qz_user_logout&", {a.id});
            else
                a->abort();
            QVERIFY(!b->take(u"qz_broadcast_logout_events").isEmpty());
            QVERIFY(!b->has(u"qz_broadcast_exit_game_events"));
        }

        // anna comes back and tries to buy another seat in this game.
        if (!a->is_connected())
            a.wire = h.connect();
        a->clear();
        // anna logs in again with her own serial, password, bios and disk, and the game data comes
        // with the login.
        QCOMPARE(h.login(*a.wire, a.serial, a.password, a.bios, a.disk).value(1), QStringLiteral("0"));
        const QStringList load = a->take(u"qz_load_game_responce");
        // Field 71 is r5's count in the block at 69, r5 being third in wire order.
        QCOMPARE(load.value(71), seat_stays ? QStringLiteral("3") : QStringLiteral("2")); // r5's players
        const qint64 deposits = h.balances(a).deposits;
        // The r5 ticket is not refunded in any of the three cases.
        QCOMPARE(deposits, qint64(9500));
        // No second seat in this game, in r5 or in another room.
        QCOMPARE(h.join(a, "r5"), QStringLiteral("2"));
        QCOMPARE(h.join(a, "r10"), QStringLiteral("2"));
        QCOMPARE(h.balances(a).deposits, deposits);
        // 1975 is 2000 - 25, what anna's seat holds, and the bet is still answered "1".
        QCOMPARE(h.bet(a, 1, 1975, "<18>5</18>"), QStringLiteral("1")); // the seat places no bets

        QVERIFY(h.advance_through("close round"));
        QVERIFY(h.advance_through("close round"));
        QVERIFY(h.advance_through("close round"));
        const QStringList end = b->take(u"qz_end_game");
        // The pool is 12 tokens; the first of three places takes 6, half of it
        // for the lover.
        if (seat_stays) {
            // The kept seat ranks first with 2875; anna's half of 6 tokens is 300 units.
            QCOMPARE(end.mid(6, 4), (QStringList{"anna", "house", "2875", "6"}));
            QCOMPARE(h.balances(a).winnings, qint64(300));
        } else {
            // Two places held: the first also takes the third's share.
            QCOMPARE(end.mid(6, 4), (QStringList{"carla", "house", "2000", "7.8"}));
            // carla's 7.8 is 50 + 15 percent of the 12-token pool; anna's given-up seat earns
            // nothing.
            QCOMPARE(h.balances(a).winnings, qint64(0));
        }
        QCOMPARE(h.books().total(), books);
        QCOMPARE(h.books().held, qint64(0));
    }

    void one_seat_per_game_and_late_joins_data()
    {
        QTest::addColumn<int>("late_join_rounds");
        QTest::addColumn<QString>("round_two");
        // The client offers "Join Game" for as long as the room runs, so by
        // default the server seats a newcomer in any round of it; an operator
        // may close late joins after a round.
        QTest::newRow("default") << -1 << "0";
        // -1 keeps late joins open; 1 closes them after round 1, so dora's join in round 2 answers
        // "2".
        QTest::newRow("closed after round 1") << 1 << "2";
    }
    void one_seat_per_game_and_late_joins()
    {
        QFETCH(int, late_join_rounds);
        QFETCH(QString, round_two);
        ServerOptions o = test_options();
        o.late_join_rounds = late_join_rounds;
        Harness h(o);
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        Player c = h.player(QStringLiteral("carla"));
        Player d = h.player(QStringLiteral("dora"));
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        // A second seat in the same game is refused, even in another room.
        QCOMPARE(h.join(a, "r10"), QStringLiteral("2"));
        QCOMPARE(h.join(b, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r9"), QStringLiteral("2"));
        QVERIFY(h.advance_through("start game"));
        QCOMPARE(h.join(c, "r5"), QStringLiteral("0"));  // round 1: still accepted
        // r10 had no players at the start, so it does not run and takes no joins.
        QCOMPARE(h.join(d, "r10"), QStringLiteral("2")); // canceled room
        QVERIFY(h.advance_through("close round"));
        QVERIFY(h.advance_through("open round"));
        QCOMPARE(h.join(d, "r5"), round_two);
    }

    void the_first_game_leaves_newcomers_time_to_register()
    {
        ServerOptions o = test_options();
        o.ticket_ms = 60'000;
        // The first game sells tickets for 180 s and later games for 60 s.
        o.first_ticket_ms = 180'000;
        Harness h(o);
        QCOMPARE(h.server.game().pending_step(), QStringLiteral("start game"));
        QVERIFY(h.server.game().seconds_left() > 170);
        // Later games sell tickets for the usual time.
        QVERIFY(h.advance_through("announce game"));
        QCOMPARE(h.server.game().pending_step(), QStringLiteral("start game"));
        QVERIFY(h.server.game().seconds_left() <= 60);
    }

    void the_fun_room_plays_for_credits()
    {
        Harness h;
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        Player c = h.player(QStringLiteral("carla"));
        const qint64 books = h.books().total();
        for (Player *p : {&a, &b, &c})
            QCOMPARE(h.join(*p, "r0"), QStringLiteral("0"));
        // anna holds 4 fun credits after buying her r0 seat.
        QCOMPARE(h.balances(a).fun_credit, 4);
        QVERIFY(h.advance_through("start game"));
        QCOMPARE(h.bet(a, 1, 2000, "<17>25</17>"), QStringLiteral("0"));
        QVERIFY(h.advance_through("close round"));
        QVERIFY(h.advance_through("close round"));
        QVERIFY(h.advance_through("close round"));
        const QStringList end = a->take(u"qz_end_game");
        QCOMPARE(end.mid(1, 3), (QStringList{"r0", "0", "2"}));
        // The r0 prize is 2 units, shared with the lover like a token prize.
        QCOMPARE(end.mid(6, 4), (QStringList{"anna", "house", "2875", "2"}));
        QCOMPARE(h.balances(a).fun_credit, 5); // 4 + the player's half of 2 units
        QCOMPARE(h.books().total(), books);    // tokens never moved
    }

    void a_lost_connection_leaves_the_books_whole_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("ticket sales") << "sales";
        QTest::newRow("bets open") << "open";
        QTest::newRow("bets closed") << "closed";
        QTest::newRow("after the game") << "after";
    }
    // Drops anna's connection at one of four phases. The books must be whole at once and again
    // after the game reaches its pause.
    void a_lost_connection_leaves_the_books_whole()
    {
        QFETCH(QString, phase);
        Harness h;
        Player a = h.player(QStringLiteral("anna"));
        Player b = h.player(QStringLiteral("bruno"));
        Player c = h.player(QStringLiteral("carla"));
        const qint64 books = h.books().total();
        for (Player *p : {&a, &b, &c})
            QCOMPARE(h.join(*p, "r5"), QStringLiteral("0"));
        if (phase != u"sales") {
            QVERIFY(h.advance_through("start game"));
            QCOMPARE(h.bet(a, 1, 2000, "<17>25</17>"), QStringLiteral("0"));
            // Both bet on 17 in round 1, so the dropped seat has chips on the table.
            QCOMPARE(h.bet(b, 1, 2000, "<17>25</17>"), QStringLiteral("0"));
        }
        if (phase == u"closed" || phase == u"after")
            QVERIFY(h.advance_through("close round"));
        if (phase == u"after") {
            QVERIFY(h.advance_through("close round"));
            QVERIFY(h.advance_through("close round"));
        }
        a->abort();
        QVERIFY(!c->take(u"qz_broadcast_logout_events").isEmpty());
        QCOMPARE(h.books().total(), books);
        // A seat bought during ticket sales is refunded when its connection drops.
        if (phase == u"sales")
            QCOMPARE(h.balances(a).deposits, qint64(10000));
        // Runs the game to its pause, so every seat is settled before the last checks.
        while (h.server.game().stage() != GameCycle::Stage::Pause)
            QVERIFY(h.server.advance());
        QCOMPARE(h.books().total(), books);
        QCOMPARE(h.books().held, qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestServerGame)
#include "test_server_game.moc"
