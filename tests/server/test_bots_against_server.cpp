// The load test's players, played against a real server in this process:
// if they stop keeping up with the protocol, the load figures mean nothing.
#include "../e2e/server_steps.h"
#include "server_harness.h"
#include "swarm.h"

#include <QSignalSpy>
#include <QTcpServer>

using namespace dk;
using namespace dk::srv;

namespace {

// Two short rounds on the real clock, with most of a second to spare for
// every bet.
ServerOptions quick_game()
{
    ServerOptions o = dk::test::two_quick_rounds(srv::test::test_options());
    o.manual_clock = false;
    return o;
}

bots::SwarmOptions swarm_options(quint16 port, const QString &referral, int count)
{
    bots::SwarmOptions o;
    o.count = count;
    o.connect_interval_ms = 1;
    o.duration_seconds = 30;
    o.bot.port = port;
    o.bot.referral = referral;
    o.bot.prefix = QStringLiteral("tb");
    o.bot.games = 1;
    o.bot.max_bet_delay_ms = 100;
    return o;
}

} // namespace

class TestBotsAgainstServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bots_play_a_game_and_account_for_every_bet()
    {
        srv::test::Harness server(quick_game());
        QVERIFY(server.started);
        bots::Swarm swarm(swarm_options(server.server.port(), server.server.house_code(), 3));
        QSignalSpy done(&swarm, &bots::Swarm::done);
        swarm.start();
        QVERIFY(done.wait(20000));

        const bots::Tally t = swarm.tally();
        QVERIFY2(t.failures.isEmpty(), qPrintable(t.failures.join(u"; ")));
        QCOMPARE(t.finished, 3);
        QVERIFY(t.bets_sent > 0);
        QCOMPARE(t.bets_accepted, t.bets_sent);
        QCOMPARE(t.bets_refused_late + t.bets_refused_other, 0);
        QCOMPARE(server.server.game().bets_accepted(), t.bets_accepted);
        // The observer heard every bet in the broadcasts, and every bot its
        // own wins, as the table pays them.
        QCOMPARE(t.bets_broadcast, t.bets_accepted);
        QCOMPARE(t.rounds_mismatched, 0);
        QCOMPARE(t.rounds_settled, 6);
        QCOMPARE(t.rounds.size(), 2);
        for (const bots::Tally::Round &r : t.rounds) {
            QVERIFY(r.first_stop > 0);
            QCOMPARE(r.held.size(), 3);
        }
    }

    void a_bot_without_a_server_fails_with_the_reason()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        bots::Swarm swarm(swarm_options(port, QStringLiteral("house"), 1));
        QSignalSpy done(&swarm, &bots::Swarm::done);
        swarm.start();
        QVERIFY(done.wait(5000));
        const bots::Tally t = swarm.tally();
        QCOMPARE(t.failed, 1);
        QVERIFY2(t.failures.value(0).contains(u"connection lost (Connection refused)"),
                 qPrintable(t.failures.value(0)));
    }
};

QTEST_GUILESS_MAIN(TestBotsAgainstServer)
#include "test_bots_against_server.moc"
