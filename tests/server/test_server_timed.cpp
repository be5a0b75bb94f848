// The schedule on its own clock, with millisecond timings: a whole game
// runs through in the order the clients expect, and the next one follows.

#include "server_harness.h"

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

class TestServerTimed : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With manual_clock off the server's own timers move the game on: 1000 ms of ticket sales,
    // then three rounds of 200 ms for bets and 50 ms for results, with pauses of 100 ms.
    void a_game_runs_on_its_own_clock()
    {
        ServerOptions o = test_options();
        o.manual_clock = false;
        o.ticket_ms = 1000;
        o.bet_ms = 200;
        o.result_ms = 50;
        o.pause_ms = 100;
        o.rounds = 3;
        Harness h(o);
        QVERIFY(h.started);
        Player a = h.player("anna");
        Player b = h.player("bruno");

        // Both join as soon as the next game is announced, and bet in each round.
        QStringList order;
        bool joined = false;
        // Makes the player answer the server by itself: it joins at each game announcement until
        // joined is set, keeps field 2 of its join answer as its entry, and bets 10 on code 0 at
        // each round start; the field computed from the round number gives 2000, 1990 and 1980 in
        // rounds 1 to 3, 10 less after each losing bet.
        const auto react = [&](Player &p, bool record) {
            QObject::connect(p.wire.get(), &WireClient::line_received, p.wire.get(), [&, record](const QString &line) {
                const QStringList f = split_fields(line, kLineSeparators);
                const QString name = f.value(0);
                // Only anna's lines are recorded, and only after both players joined, so order
                // starts with the next game's messages.
                if (record && joined)
                    order.append(name);
                if (name == u"qz_before_game" && !joined) {
                    p->send(u"qz_join_game&", {QStringLiteral("r5"), p.id, QStringLiteral("1")});
                } else if (name == u"qz_join_game_responce") {
                    p.entry = f.value(2);
                } else if (name == u"qz_round_start") {
                    p->send(u"qz_process_player_bets&",
                            {p.name, p.entry, f.value(1), QString::number(2000 - 10 * (f.value(1).toInt() - 1)),
                             QStringLiteral("<0>10</0>"), QStringLiteral("1")});
                }
            });
        };
        react(a, true);
        react(b, false);
        QTRY_VERIFY_WITH_TIMEOUT(!a.entry.isEmpty() && !b.entry.isEmpty(), 5000);
        // Set only after both entries came back, which also stops the join on later announcements.
        joined = true;
        // The next game's announcement closes the game under test, so every expected message is in
        // order by then.
        QTRY_VERIFY_WITH_TIMEOUT(order.contains(QStringLiteral("qz_before_game")), 10000);

        QStringList expected = {QStringLiteral("qz_start_game")};
        for (int r = 0; r < 3; ++r) {
            expected << QStringLiteral("qz_round_start") << QStringLiteral("qz_process_player_bets_responce")
                     << QStringLiteral("qz_broadcast_players_bets") << QStringLiteral("qz_round_stop")
                     << QStringLiteral("qz_before_round_winners") << QStringLiteral("qz_broadcast_round_winners")
                     << QStringLiteral("qz_after_round_winners");
        }
        expected << QStringLiteral("qz_end_game") << QStringLiteral("qz_after_game")
                 << QStringLiteral("qz_before_game");
        // Join answers and join broadcasts come whenever players join, not at fixed places in the
        // game, so they are dropped before comparing.
        QStringList seen = order;
        seen.removeAll(QStringLiteral("qz_broadcast_join_game_events"));
        seen.removeAll(QStringLiteral("qz_join_game_responce"));
        // 0 never comes up in 17, 34 and 14: bets lose, the winners lists
        // are empty, yet every message comes, in order.
        if (seen.mid(0, expected.size()) != expected)
            qWarning("seen: %s", qPrintable(seen.join(u' ')));
        QCOMPARE(seen.mid(0, expected.size()), expected);
        // Two players betting in each of three rounds make 6 accepted bets.
        QCOMPARE(h.server.game().bets_accepted(), qint64(6));
    }

    // A 5000 ms betting window and min_players of 1 let anna start a round alone and leave bruno
    // time to arrive while bets are open.
    void a_player_arriving_mid_round_learns_the_time_left()
    {
        ServerOptions o = test_options();
        o.manual_clock = false;
        o.ticket_ms = 300;
        o.pause_ms = 50;
        o.bet_ms = 5000;
        o.min_players = 1;
        Harness h(o);
        Player a = h.player("anna");
        // Waiting for Pause and then TicketSales makes the join happen inside a sale window rather
        // than at its very end.
        QTRY_VERIFY_WITH_TIMEOUT(h.server.game().stage() == GameCycle::Stage::Pause, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(h.server.game().stage() == GameCycle::Stage::TicketSales, 5000);
        a->send(u"qz_join_game&", {QStringLiteral("r5"), a.id, QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(h.server.game().phase() == GameCycle::Phase::BetsOpen, 5000);
        Player b = h.player("bruno");
        // Drops the lines from bruno's first login, so take() finds the load answer of the login
        // that follows.
        b->clear();
        h.login(*b.wire, b.serial, b.password, b.bios, b.disk);
        const QStringList load = b->take(u"qz_load_game_responce");
        // Field 108 of the load answer must be 1 and field 109 between 3 and 5, as part of the
        // 5000 ms window has already gone.
        QCOMPARE(load.value(108), QStringLiteral("1"));
        QVERIFY(load.value(109).toInt() >= 3 && load.value(109).toInt() <= 5);
    }
};

QTEST_GUILESS_MAIN(TestServerTimed)
#include "test_server_timed.moc"
