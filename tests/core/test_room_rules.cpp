// The leader order (and the hex-key rule it replaces), the players list's
// batches and index, ranks and neighbours, ticket amounts and the winnings
// from fans.

#include "core/account/lover_directory.h"
#include "core/game/game_state.h"
#include "core/game/room_rules.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace dk;

// Registers the entry list as a metatype so the QTest data columns below can hold it.
Q_DECLARE_METATYPE(QList<dk::PlayerEntry>)

namespace {

// The order as the room lists have always produced it: keys of the balance
// in 8 upper-case hex digits, "-", the name, kept sorted ignoring letter
// case, read back to front.
QStringList hex_key_order(const QList<PlayerEntry> &entries)
{
    // Each key is the balance in base 16, zero-padded to 8 upper-case digits, then "-" and the
    // name: ann with 10 gives "0000000A-ann" and bob with 300 gives "0000012C-bob". With equal
    // widths and digits sorting before letters, the keys order by balance first and by name on
    // equal balances.
    QStringList keys;
    for (const PlayerEntry &e : entries)
        keys << QStringLiteral("%1").arg(e.balance, 8, 16, QLatin1Char('0')).toUpper() + u'-' + e.name;
    // Ascending and ignoring case. The reverse walk below turns it into highest balance first,
    // with the later name first on ties.
    std::sort(keys.begin(), keys.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    QStringList names;
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        names << it->mid(9);
    return names;
}

// The names in the list's current row order, used to check both sorted and batched results.
QStringList names_of(const PlayersList &list)
{
    QStringList names;
    for (const PlayerEntry &e : list.entries())
        names << e.name;
    return names;
}

} // namespace

class TestRoomRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives entries in arrival order and the leader order expected from all three sorters
    // in the test below.
    void leader_order_matches_the_hex_key_rule_data()
    {
        QTest::addColumn<QList<PlayerEntry>>("entries");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("by balance") << QList<PlayerEntry>{{"ann", 10}, {"bob", 300}, {"cy", 20}}
                                    << QStringList{"bob", "cy", "ann"};
        QTest::newRow("tie: later name first") << QList<PlayerEntry>{{"ann", 2000}, {"bob", 2000}}
                                               << QStringList{"bob", "ann"};
        QTest::newRow("tie ignores letter case") << QList<PlayerEntry>{{"Bob", 2000}, {"ann", 2000}, {"Cy", 2000}}
                                                 << QStringList{"Cy", "Bob", "ann"};
        // 9, 10, 255 and 4096 become 00000009, 0000000A, 000000FF and 00001000. The hex letters
        // must still rank above 9, and the longer value above FF.
        QTest::newRow("hex letters vs digits") << QList<PlayerEntry>{{"a", 9}, {"b", 10}, {"c", 255}, {"d", 4096}}
                                               << QStringList{"d", "c", "b", "a"};
        QTest::newRow("zero balance") << QList<PlayerEntry>{{"z", 0}, {"y", 1}} << QStringList{"y", "z"};
        // All three names have balance 5. A prefix sorts first ascending, so after the reverse
        // walk it comes last.
        QTest::newRow("prefix names") << QList<PlayerEntry>{{"an", 5}, {"ann", 5}, {"anna", 5}}
                                      << QStringList{"anna", "ann", "an"};
        // Names compare character by character, not as numbers. Ignoring case, P1 < p10 < p9
        // ascending, which reverses to p9, p10, P1.
        QTest::newRow("digits in names") << QList<PlayerEntry>{{"p10", 7}, {"p9", 7}, {"P1", 7}}
                                         << QStringList{"p9", "p10", "P1"};
        QTest::newRow("single") << QList<PlayerEntry>{{"solo", 2000}} << QStringList{"solo"};
    }
    // The same expectation is checked three ways: the hex-key helper, sort_for_leaders on a filled
    // PlayersList, and std::sort with the leader_order_before predicate. This keeps the list and
    // the predicate in the exact order the keys give.
    void leader_order_matches_the_hex_key_rule()
    {
        QFETCH(QList<PlayerEntry>, entries);
        QFETCH(QStringList, expected);
        QCOMPARE(hex_key_order(entries), expected);
        PlayersList list;
        list.replace_all(entries);
        list.sort_for_leaders();
        QCOMPARE(names_of(list), expected);
        QList<PlayerEntry> sorted = entries;
        std::sort(sorted.begin(), sorted.end(), leader_order_before);
        QStringList by_predicate;
        for (const PlayerEntry &e : sorted)
            by_predicate << e.name;
        QCOMPARE(by_predicate, expected);
    }

    void large_balances_and_letter_case_twins_sort_soundly()
    {
        // Beyond 8 hex digits the old keys broke the order; names equal but
        // for letter case get a fixed order instead of an arbitrary one.
        PlayersList list;
        list.replace_all({{"small", 5}, {"huge", 0x1'0000'0000LL}, {"Ann", 5}, {"ann", 5}});
        list.sort_for_leaders();
        // This case is checked against the list only. 0x1'0000'0000 is 2^32, which needs nine hex
        // digits. Among the balance-5 entries, small comes first, then lower-case ann before Ann.
        QCOMPARE(names_of(list), (QStringList{"huge", "small", "ann", "Ann"}));
    }

    void a_batch_tells_the_views_once_and_keeps_the_index_right()
    {
        // Inside a batch the list keeps removed rows in place and appends new ones behind them.
        // That is why e is found at 4 (a, b, c, d, e) before end_batch, and f at 3 afterwards,
        // once a and b are gone.
        PlayersList list;
        list.replace_all({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}});
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy removals(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy arrivals(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
        list.begin_batch();
        QVERIFY(list.remove("b"));
        list.set_balance("c", 30);
        list.append("e", 5);
        QVERIFY(list.remove("a"));
        // set_balance on a name that is not listed appends it with that balance.
        list.set_balance("f", 6); // not listed: appended
        // Removing an unknown name returns false and changes nothing.
        QVERIFY(!list.remove("zz"));
        QCOMPARE(list.index_of("e"), 4);
        QCOMPARE(list.rowCount(), 4); // the views have heard of nothing yet
        list.end_batch();
        // Rows 0 and 1 go as one stretch, two arrive, one row changed: the
        // views are told each once and never read the list anew.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removals.size(), 1);
        QCOMPARE(arrivals.size(), 1);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(names_of(list), (QStringList{"c", "d", "e", "f"}));
        QCOMPARE(list.at(0).balance, 30);
        QCOMPARE(list.index_of("f"), 3);
        // A row's display text is the name, "-", then the balance, here the balance set during the
        // batch.
        QCOMPARE(list.data(list.index(0)).toString(), QStringLiteral("c-30"));
    }

    void a_repeated_name_is_found_at_its_first_entry_until_removed()
    {
        PlayersList list;
        list.append("x", 1);
        list.append("y", 2);
        list.append("x", 3); // the game-players broadcast does not test for names
        QCOMPARE(list.index_of("x"), 0);
        list.begin_batch();
        // remove takes the first x, at row 0. Inside the batch, index_of skips that removed row
        // and finds the second x at row 2. After end_batch, the remaining x sits at row 1.
        list.remove("x");
        QCOMPARE(list.index_of("x"), 2);
        list.end_batch();
        QCOMPARE(names_of(list), (QStringList{"y", "x"}));
        QCOMPARE(list.index_of("x"), 1);
    }

    void leaders_fill_three_slots_with_lovers()
    {
        GameState g;
        LoverDirectory lovers;
        lovers.record("bob", "amy");
        RoomRecord &r = g.room(R5);
        r.players->replace_all({{"ann", 2000}, {"bob", 2100}});
        r.leaders[2].balance = 77;
        // sort_leaders fills the leader places from the room's players in leader order and looks
        // each name up in the directory. A place whose player has no recorded lover, or that has
        // no player at all, gets "`". Balance 77 is preset to see that an unfilled place's balance
        // is left alone.
        sort_leaders(r, lovers);
        QCOMPARE(r.leaders[0].name, QStringLiteral("bob"));
        QCOMPARE(r.leaders[0].lover, QStringLiteral("amy"));
        QCOMPARE(r.leaders[0].balance, 2100);
        QCOMPARE(r.leaders[1].name, QStringLiteral("ann"));
        QCOMPARE(r.leaders[1].lover, QStringLiteral("`"));
        QVERIFY(!r.leaders[2].has_player());
        QCOMPARE(r.leaders[2].lover, QStringLiteral("`"));
        QCOMPARE(r.leaders[2].balance, 77); // an empty place keeps its balance
    }

    // Players a, b and c hold 30, 20 and 10. rank_of is 1-based, with 0 for an unknown name. The
    // neighbours are the places just above and below that rank, or "`" when there is none. The
    // last row sets room_players to 2, so c is not given as b's lower neighbour even though it is
    // listed.
    void rank_and_neighbours_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<int>("room_players");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        QTest::newRow("first") << "a" << 3 << 1 << "`" << "b";
        QTest::newRow("middle") << "b" << 3 << 2 << "a" << "c";
        QTest::newRow("last") << "c" << 3 << 3 << "b" << "`";
        QTest::newRow("not listed") << "zz" << 3 << 0 << "`" << "`";
        QTest::newRow("count behind the list") << "b" << 2 << 2 << "a" << "`";
    }
    void rank_and_neighbours()
    {
        QFETCH(QString, player);
        QFETCH(int, room_players);
        QFETCH(int, rank);
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        GameState g;
        LoverDirectory lovers;
        RoomRecord &r = g.room(R10);
        r.players->replace_all({{"a", 30}, {"b", 20}, {"c", 10}});
        r.room_players = room_players;
        QCOMPARE(rank_of(r, player), rank);
        QCOMPARE(top_neighbor(r, rank, lovers).name, top);
        QCOMPARE(bottom_neighbor(r, rank, lovers).name, bottom);
    }

    // Per ticket the pool gains 0.8 in r0, 4 in r5 and 80 in r100, which is 80% of 1, 5 and 100.
    // The system share is 10% (7 tickets give 0.7), and keeper place 3 gets 15% of the pool (5.6
    // gives 0.84).
    void ticket_amounts_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<double>("pool");
        QTest::addColumn<double>("system");
        QTest::addColumn<double>("keeper3");
        QTest::newRow("fun room") << int(R0) << 7 << 5.6 << 0.7 << 0.84;
        QTest::newRow("5 tokens") << int(R5) << 3 << 12.0 << 1.5 << 1.8;
        QTest::newRow("100 tokens") << int(R100) << 11 << 880.0 << 110.0 << 132.0;
        QTest::newRow("none") << int(R25) << 0 << 0.0 << 0.0 << 0.0;
    }
    void ticket_amounts()
    {
        QFETCH(int, room);
        QFETCH(int, tickets);
        QFETCH(double, pool);
        QFETCH(double, system);
        QFETCH(double, keeper3);
        GameState g;
        RoomRecord &r = g.room(room);
        r.room_tickets = tickets;
        r.room_players = 9;
        refresh_ticket_amounts(r, room);
        // QCOMPARE on doubles is a fuzzy compare in Qt, so values such as 5.6 and 0.84 match
        // despite binary rounding.
        QCOMPARE(r.winners_pool, pool);
        QCOMPARE(r.system_amount, system);
        // Referrals get the same amount as the system share.
        QCOMPARE(r.referrals_amount, system);
        QCOMPARE(r.keeper_prize[2], keeper3);
        // The refresh also copies the player and ticket counts into the shown fields.
        QCOMPARE(r.shown_players, 9);
        QCOMPARE(r.shown_tickets, tickets);
    }

    void winnings_from_fans_halve_the_prizes_of_paid_rooms()
    {
        // Every room gets 10 tickets, so the pools are 8 in r0, 40 in r5, 80 in r10, 200 in r25
        // and 800 in r100. Only r5, r10 and r25 contribute: 20 + 6 + 80 + 70 = 176, halved to 88.
        GameState g;
        for (RoomRecord &r : g.rooms) {
            r.room_state = QStringLiteral("1");
            r.room_tickets = 10;
        }
        for (int i = 0; i < kRoomCount; ++i)
            refresh_ticket_amounts(g.room(i), i);
        // Keepers: places 1 and 3 love me in r5 (pool 40: 20 + 6).
        g.room(R5).leaders[0].lover = "me";
        g.room(R5).leaders[2].lover = "me";
        // Dasher in r10: the pool (80) when place 1 loves me; place 2 does not count.
        g.room(R10).room_game_mode = "1";
        g.room(R10).leaders[0].lover = "me";
        g.room(R10).leaders[1].lover = "me";
        // A finished game still counts; a canceled one and the Fun Room never.
        g.room(R25).room_state = "2";
        g.room(R25).leaders[1].lover = "me"; // 35% of 200 = 70
        g.room(R0).leaders[0].lover = "me";
        g.room(R100).room_state = "3";
        g.room(R100).leaders[0].lover = "me";
        QCOMPARE(winnings_from_fans(g, "me"), (20.0 + 6.0 + 80.0 + 70.0) / 2);
        // A name that no place loves earns nothing.
        QCOMPARE(winnings_from_fans(g, "nobody"), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestRoomRules)
#include "test_room_rules.moc"
