// A room's players list as its views see it: after any sequence of arrivals,
// new balances, departures, batches and leader sorts, every row a view holds
// (learnt from the model's signals alone) is what reading the model anew
// gives, and every sort gives the order a whole sort of the list gives.

#include "view_mirror.h"

#include "core/game/players_list.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace dk;
using namespace dk::test;

namespace {

// Reads the list anew through entries(), so the tests can compare what a view learnt from signals
// alone with the model's current rows in order.
QStringList rows_of(const PlayersList &list)
{
    QStringList out;
    for (const PlayerEntry &e : list.entries())
        out << PlayersList::entry_text(e);
    return out;
}

// The leader order by a whole stable sort, the reference for every sort.
QStringList sorted_whole(QList<PlayerEntry> entries)
{
    // Works on a copy of the entries taken before sort_for_leaders, so the list's own sort must
    // give the same order as a full stable sort from that starting order, ties included.
    std::stable_sort(entries.begin(), entries.end(), leader_order_before);
    QStringList out;
    for (const PlayerEntry &e : entries)
        out << PlayersList::entry_text(e);
    return out;
}

// count steps of one kind: "%1" the player's number, "%2" a balance with
// many ties.
QString many(int count, const QString &pattern)
{
    // For example many(3, "+p%1:%2") gives "+p0:1000 +p1:1004 +p2:1008"; balances stay within
    // 1000..1010, so with 20 or more players many share a balance.
    QStringList steps;
    for (int i = 0; i < count; ++i) {
        QString step = pattern;
        step.replace(QStringLiteral("%1"), QString::number(i));
        step.replace(QStringLiteral("%2"), QString::number(1000 + (i * 37) % 11));
        steps << step;
    }
    return steps.join(u' ');
}

} // namespace

// Drives a PlayersList through scripted steps while a ViewMirror follows it by signals only, and
// checks after each step that the mirror, the model and a whole sort agree.
class TestPlayersList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Steps: "+name:balance" appends, "=name:balance" sets, "-name" removes,
    // "[" and "]" open and close a batch, "s" sorts, "c" clears.
    void every_view_row_matches_the_list_data()
    {
        // An empty expected string means only the per-step checks apply, with no final order to
        // match.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sorted arrivals") << "+a:10 +b:30 +c:20 s" << "b-30 c-20 a-10";
        QTest::newRow("one new balance moves one row") << "+a:10 +b:30 +c:20 s =a:40 s =b:5 s" << "a-40 c-20 b-5";
        QTest::newRow("ties: the later name first") << "+ann:5 +bob:5 s +cy:5 s =ann:6 s =ann:5 s"
                                                    << "cy-5 bob-5 ann-5";
        QTest::newRow("a broadcast's mix in one batch") << "+a:1 +b:2 +c:3 +d:4 s [ -b =c:30 +e:5 -a =f:6 ] s"
                                                        << "c-30 f-6 e-5 d-4";
        QTest::newRow("repeated names") << "+x:1 +y:2 +x:3 s =x:0 s -x s" << "y-2 x-0";
        QTest::newRow("the same balance again") << "+a:1 +b:2 s =a:1 s" << "b-2 a-1";
        QTest::newRow("an arrival gone in its batch") << "+a:1 s [ +b:2 -b ] s" << "a-1";
        QTest::newRow("changes without a sort") << "+a:1 +b:2 [ =a:3 +c:0 ] =b:9" << "a-3 b-9 c-0";
        QTest::newRow("cleared") << "+a:1 s c +b:2 s" << "b-2";
        // Twenty players all get new balances in one batch, and p3 jumps to 5000, so the sort
        // after the batch has to move nearly every row.
        QTest::newRow("every balance new: a whole sort")
            << many(20, QStringLiteral("+p%1:%2")) + QStringLiteral(" s [ ") + many(20, QStringLiteral("=p%1:%2")) +
                   QStringLiteral(" =p3:5000 ] s")
            << QString();
        // Eighty tied-heavy players are sorted, then p0 to p39 leave in one batch; after the sort
        // their rows are spread among the others, so the removals come in many separate stretches.
        QTest::newRow("departures in many stretches")
            << many(80, QStringLiteral("+p%1:%2")) + QStringLiteral(" s [ ") + many(40, QStringLiteral("-p%1")) +
                   QStringLiteral(" ] s")
            << QString();
    }
    void every_view_row_matches_the_list()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        PlayersList list;
        // Checks the model's consistency on every signal it emits and turns any breach into a
        // QtTest failure.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ViewMirror view(&list);
        // Counts open batches; the checks at the end of a step run only when no batch is open, so
        // a batch's intermediate state is never compared.
        int depth = 0;
        for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
            // "+ann:5" gives name "ann" and balance 5; "-b" gives name "b" and balance 0, because
            // the empty text after a missing colon converts to 0; "[", "]", "s" and "c" give an
            // empty name.
            const QString name = step.mid(1).section(u':', 0, 0);
            const qint64 balance = step.section(u':', 1).toLongLong();
            // Captured before the step runs, so that the "s" case compares the result with a whole
            // sort of exactly what the list held before sorting.
            const QList<PlayerEntry> before = list.entries();
            switch (step[0].unicode()) {
            case u'+': list.append(name, balance); break;
            case u'=': list.set_balance(name, balance); break;
            case u'-': list.remove(name); break;
            case u'[': list.begin_batch(); ++depth; break;
            case u']': list.end_batch(); --depth; break;
            case u'c': list.clear(); break;
            case u's':
                list.sort_for_leaders();
                QCOMPARE(rows_of(list), sorted_whole(before));
                break;
            // Any unknown step letter fails the test and prints the step.
            default: QFAIL(qPrintable(step));
            }
            if (depth == 0) {
                QCOMPARE(view.rows(), view.fresh_rows());
                QCOMPARE(view.rows(), rows_of(list));
                QVERIFY(view.places_agree());
                // With repeated names, a lookup can land on an earlier row of the same name, so
                // each row's lookup must be at or before the row, not exactly at it.
                for (qsizetype i = 0; i < list.size(); ++i)
                    QCOMPARE(list.index_of(list.at(i).name) <= i, true);
            }
        }
        if (!expected.isEmpty())
            QCOMPARE(rows_of(list).join(u' '), expected);
    }

    // A hundred players tied at 2000 are sorted, and row 50 is selected, so the later moves can be
    // followed through the selection model.
    void a_broadcast_never_makes_the_views_read_the_list_anew()
    {
        PlayersList list;
        for (int i = 0; i < 100; ++i)
            list.append(QStringLiteral("p%1").arg(i), 2000);
        list.sort_for_leaders();
        ViewMirror view(&list);
        QItemSelectionModel selection(&list);
        const QString picked = list.at(50).name;
        selection.select(list.index(50), QItemSelectionModel::ClearAndSelect);

        // Bets, then winners: the rows move under the selection.
        list.begin_batch();
        // Every third player (p0, p3 and so on to p99, 34 in all) falls below 2000, so the sort
        // after the batch moves rows all through the list.
        for (int i = 0; i < 100; i += 3)
            list.set_balance(QStringLiteral("p%1").arg(i), 1990 - i);
        list.end_batch();
        list.sort_for_leaders();
        list.begin_batch();
        // A balance of 9000 puts the selected player first after the next sort; the selection must
        // follow it to row 0.
        list.set_balance(picked, 9000);
        list.append(QStringLiteral("late"), 2000);
        list.remove(QStringLiteral("p7"));
        list.end_batch();
        list.sort_for_leaders();

        // No resets means every change reached the views as row moves, inserts and removals; a
        // reset would also have cleared the selection checked below.
        QCOMPARE(view.resets, 0);
        QCOMPARE(view.rows(), view.fresh_rows());
        QCOMPARE(list.at(0).name, picked);
        QCOMPARE(selection.selectedIndexes(), QModelIndexList{list.index(0)});
    }
};

QTEST_GUILESS_MAIN(TestPlayersList)
#include "test_players_list.moc"
