// Bad input and lost connections: the server logs and ignores what it
// cannot read, keeps serving the sender and everyone else, and never lets
// a game lose or make money.

#include "core/net/request_cipher.h"
#include "core/net/wire_codec.h"
#include "server_harness.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <vector>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// padded is taken by value and enciphered in place, then Base64-encoded and given a line end. With
// the 25-byte request and 7 padding bytes, the enciphered input is 32 bytes.
QByteArray armoured(QByteArray padded)
{
    RequestCipher::instance().apply(padded);
    return padded.toBase64() + "\r\n";
}

bool still_served(WireClient &w)
{
    // Earlier replies are dropped first, so a stale status response cannot pass the check.
    w.clear();
    w.send(u"qz_get_user_login_status&");
    // A missing response within 3 s gives an empty field and fails the check, as any value other
    // than "1" does.
    return w.take(u"qz_get_user_login_status_responce", 3000).value(1) == u"1";
}

} // namespace

class TestServerRobustness : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        DK_SKIP_WITHOUT_TEST_DATABASE();
        // The server's warnings about bad lines are expected here.
        QLoggingCategory::setFilterRules(QStringLiteral("dk.server.warning=false\ndk.server.info=false"));
    }

    void bad_lines_are_ignored_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not Base64") << QByteArray("!!!!****\r\n");
        QTest::newRow("not whole blocks") << QByteArray("QUJDREU=\r\n");
        QTest::newRow("bad padding") << armoured(QByteArray("qz_get_user_login_status&") + QByteArray(7, '\x09'));
        QTest::newRow("zero padding") << armoured(QByteArray("qz_get_user_login_status&") + QByteArray(7, '\x00'));
        QTest::newRow("too long") << QByteArray(300'000, 'A') + "\r\n";
        // This row has no line end of its own; the "\r\n" sent after every row ends it.
        QTest::newRow("too long without end") << QByteArray(300'000, 'A');
        QTest::newRow("unknown request") << encode_request(u"qz_make_me_rich&1^") + "\r\n";
        QTest::newRow("wrong case") << encode_request(u"QZ_GET_USER_LOGIN_STATUS&") + "\r\n";
        QTest::newRow("no ampersand") << encode_request(u"qz_get_user_login_status") + "\r\n";
        QTest::newRow("missing values") << encode_request(u"qz_user_login&SERIAL^") + "\r\n";
        QTest::newRow("bets before login") << encode_request(u"qz_process_player_bets&a^1^1^2000^<1>1</1>^1^") + "\r\n";
        QTest::newRow("admin data of a guest") << encode_request(u"qz_get_srs_data&") + "\r\n";
        QTest::newRow("binary") << QByteArray("\x00\x01\xFF\xFE\r\n", 6);
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n\n");
        QTest::newRow("quote in a value") << encode_request(u"qz_check_player_name&o'neil^") + "\r\n";
    }
    void bad_lines_are_ignored()
    {
        QFETCH(QByteArray, bytes);
        Harness h;
        Player a = h.player("anna");
        auto w = h.connect();
        w->send_raw(bytes);
        // A line without its end goes on until the next line end: end it.
        w->send_raw("\r\n");
        // Both the sender of the bad bytes and an unrelated player must still get answers.
        QVERIFY(still_served(*w));
        QVERIFY(still_served(*a.wire));
        QVERIFY(w->is_connected());
    }

    void a_flood_of_garbage_does_not_stop_the_game()
    {
        Harness h;
        Player a = h.player("anna");
        Player b = h.player("bruno");
        auto w = h.connect();
        // A fixed seed makes the junk the same on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 200; ++i) {
            // Lengths run from 1 to 399 bytes, and any byte value is possible, including CR and
            // LF, which split the junk into further lines.
            QByteArray junk(int(random.bounded(1, 400)), '\0');
            for (char &c : junk)
                c = char(random.bounded(256));
            w->send_raw(junk + "\r\n");
        }
        QVERIFY(still_served(*w));
        // After the flood, other players can still join, the game can start and bets are accepted.
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r5"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        QCOMPARE(h.bet(a, 1, 2000, "<17>5</17>"), QStringLiteral("0"));
    }

    void a_connection_cut_mid_line()
    {
        Harness h;
        Player a = h.player("anna");
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        // Only the first 6 characters of the encoded request go out, with no line end, before the
        // connection is cut.
        a->send_raw(encode_request(u"qz_exit_game&").left(6));
        a->abort();
        auto w = h.connect();
        QVERIFY(still_served(*w));
        // The cut player must eventually leave the online count even though its last line never
        // ended.
        QTRY_COMPARE(h.server.hub().users_online(), 0);
        QCOMPARE(h.balances(a).deposits, qint64(10000)); // the seat was left during ticket sales
    }

    // Many players bet at random in every room, some leave, some lose their
    // connection, across two games: the tokens of all accounts, the system's
    // share and the tickets held add up to the same total throughout.
    void money_is_conserved_through_games()
    {
        ServerOptions o = test_options();
        o.rounds = 6;
        o.end_balance = 4000;
        // With the fixed numbers cleared, the draws vary, so the totals below must hold for any
        // outcome.
        o.fixed_numbers.reset(); // fresh numbers from the secure source
        Harness h(o);
        std::vector<Player> players;
        for (int i = 0; i < 14; ++i)
            players.push_back(h.player(QStringLiteral("p%1").arg(i)));
        // The baseline total that every later check compares against.
        const qint64 books = h.books().total();
        QRandomGenerator random(2024);
        const QStringList rooms = {"r0", "r5", "r10", "r25", "r100"};
        for (int game = 0; game < 2; ++game) {
            QHash<int, qint64> balance;
            for (int i = 0; i < int(players.size()); ++i) {
                if (!players[std::size_t(i)]->is_connected())
                    continue;
                // Players are spread over the five rooms by index; only those whose join succeeds
                // are tracked, each starting from the configured start balance.
                if (h.join(players[std::size_t(i)], rooms[i % rooms.size()]) == u"0")
                    balance[i] = o.start_balance;
            }
            if (game == 0 && !players[13].entry.isEmpty()) {
                players[13]->send(u"qz_exit_game&", {players[13].entry}); // refunded
                balance.remove(13);
            }
            QVERIFY(h.advance_through("start game"));
            for (int round = 1; h.server.game().stage() == GameCycle::Stage::Playing; ++round) {
                for (auto it = balance.begin(); it != balance.end(); ++it) {
                    Player &p = players[std::size_t(it.key())];
                    const int code = int(random.bounded(157));
                    // The stake is 1 to 20 but never more than the tracked balance, so a player at
                    // 0 is skipped.
                    const qint64 amount = qMin<qint64>(it.value(), 1 + random.bounded(20));
                    if (amount < 1 || !p->is_connected())
                        continue;
                    // The tracked balance drops only when the server accepts the bet.
                    if (h.bet(p, round, it.value(), QStringLiteral("<%1>%2</%1>").arg(code).arg(amount)) == u"0")
                        it.value() -= amount;
                }
                if (round == 2 && game == 0)
                    players[3]->abort(); // lost in the middle of a game
                if (round == 3 && game == 1 && players[4]->is_connected()) {
                    players[4]->send(u"qz_exit_game&", {players[4].entry}); // forfeits
                    balance.remove(4);
                }
                QVERIFY(h.advance_through("close round"));
                Harness::settle(5);
                for (int who = 0; who < int(players.size()); ++who) {
                    Player &p = players[std::size_t(who)];
                    if (!p->is_connected())
                        continue;
                    // Field 0 of each winner record is the name and field 3 the new balance, which
                    // replaces the local estimate.
                    for (const QStringList &w : WireClient::records(p->take(u"qz_broadcast_round_winners", 0), 1)) {
                        if (w.value(0) == p.name && balance.contains(who))
                            balance[who] = w.value(3).toLongLong();
                    }
                    // Clearing the buffer lets the next round read only its own broadcasts.
                    p->clear();
                }
                // The total must stay equal after every round, not only at the end of a game.
                QCOMPARE(h.books().total(), books);
                if (h.server.game().stage() == GameCycle::Stage::Playing)
                    QVERIFY(h.advance_through("open round"));
            }
            // When a game ends, no tokens may remain held in tickets.
            QCOMPARE(h.books().held, qint64(0));
            QVERIFY(h.advance_through("announce game"));
        }
        QCOMPARE(h.books().total(), books);
        QVERIFY(h.books().system > 0);
        // More than 100 accepted bets shows the run really exercised betting.
        QVERIFY(h.server.game().bets_accepted() > 100);
    }
};

QTEST_GUILESS_MAIN(TestServerRobustness)
#include "test_server_robustness.moc"
