// The administrator's request statistics: the module table, the period and
// load arithmetic, and the answer that fills the two grids and the panels.

#include "core/admin/server_statistics.h"

#include <QTest>

using namespace dk;

namespace {

// An answer with every module's counter, average and sum, then the period.
QString srs_line(const std::function<double(int)> &sum, const QString &start, const QString &stop,
                 const QString &busy)
{
    // The fields are the answer name, then for each module from 1 to kSrsModules its id, an
    // average of "0.5" and the sum, and finally start, stop and busy, all joined with '&'.
    QStringList fields{QStringLiteral("qz_get_srs_data_responce")};
    for (int id = 1; id <= kSrsModules; ++id)
        fields << QString::number(id) << QStringLiteral("0.5") << QString::number(sum(id));
    fields << start << stop << busy;
    return fields.join(u'&');
}

} // namespace

class TestServerStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The load is the sum as a percentage of the period, with at most two decimals and no trailing
    // zeros. For example, 1/3 gives 33.33, 2/3 gives 66.67 and 3000/1000 gives 300. 1 over 1000000
    // is 0.0001%, which shows as "0".
    void module_load_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<QString>("load");
        QTest::newRow("125 ms over 1000 ms") << 125.0 << qint64(1000) << QStringLiteral("12.5");
        QTest::newRow("1 over 3") << 1.0 << qint64(3) << QStringLiteral("33.33");
        QTest::newRow("2 over 3") << 2.0 << qint64(3) << QStringLiteral("66.67");
        QTest::newRow("nothing") << 0.0 << qint64(1000) << QStringLiteral("0");
        QTest::newRow("whole") << 3000.0 << qint64(1000) << QStringLiteral("300");
        QTest::newRow("tiny") << 1.0 << qint64(1000000) << QStringLiteral("0");
    }
    void module_load()
    {
        QFETCH(double, sum);
        QFETCH(qint64, period);
        QFETCH(QString, load);
        QCOMPARE(module_load_text(sum, period), load);
    }

    // Exact halves go to the even neighbour (0.5 to 0, 2.5 to 2, 12.5 to 12), and everything else
    // rounds to the nearest integer.
    void rounding_halves_to_even_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("2.49") << 2.49 << qint64(2);
        QTest::newRow("2.51") << 2.51 << qint64(3);
        QTest::newRow("12.5") << 12.5 << qint64(12);
    }
    void rounding_halves_to_even()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        QCOMPARE(round_half_even(value), rounded);
    }

    // Times are hh:mm:ss. A stop earlier than the start wraps past midnight, so 23:59:59 to
    // 00:00:01 is 2000 ms. Equal times count as 1 ms, so a load never divides by zero. An
    // unreadable time gives no value, which value_or turns into -1 here.
    void period_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("one second") << QStringLiteral("10:00:00") << QStringLiteral("10:00:01") << qint64(1000);
        QTest::newRow("no time counts as 1 ms") << QStringLiteral("10:00:00") << QStringLiteral("10:00:00") << qint64(1);
        QTest::newRow("over midnight") << QStringLiteral("23:59:59") << QStringLiteral("00:00:01") << qint64(2000);
        QTest::newRow("unreadable") << QStringLiteral("ten") << QStringLiteral("10:00:00") << qint64(-1);
    }
    void period()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        QFETCH(qint64, ms);
        QCOMPARE(srs_period_ms(start, stop).value_or(-1), ms);
    }

    void module_table()
    {
        // The sender stub accepts every line. rebuild_modules puts modules 1 to 34 in the first
        // grid and the other 26 in the second, with counters empty until an answer arrives.
        ServerStatistics srs([](const QString &) { return true; });
        srs.rebuild_modules();
        QCOMPARE(srs.srs1.rowCount(), 34);
        QCOMPARE(srs.srs2.rowCount(), 26);
        QCOMPARE(srs.srs1.value(0, QStringLiteral("module_name")), QStringLiteral("_search_sn"));
        QCOMPARE(srs.srs1.value(6, QStringLiteral("module_name")), QStringLiteral("i_rezerved5"));
        QCOMPARE(srs.srs1.value(33, QStringLiteral("id")), QStringLiteral("34"));
        QCOMPARE(srs.srs2.value(0, QStringLiteral("module_name")), QStringLiteral("_Check_Game_Status"));
        QCOMPARE(srs.srs2.value(25, QStringLiteral("module_name")), QStringLiteral("_BroadCast_Change_Lover"));
        QCOMPARE(srs.srs2.value(0, QStringLiteral("counter")), QString());
        QCOMPARE(srs.srs1.headerData(2, Qt::Horizontal).toString(), QStringLiteral("++"));
        QCOMPARE(srs.srs1.headerData(5, Qt::Horizontal).toString(), QStringLiteral("(%)"));
    }

    void answer_fills_grids_and_panels()
    {
        QStringList sent;
        // Collects every line the statistics object sends, so the request text can be checked.
        ServerStatistics srs([&sent](const QString &line) {
            sent << line;
            return true;
        });
        srs.request();
        // The request is the command name followed by a trailing '&'.
        QCOMPARE(sent, QStringList{QStringLiteral("qz_get_srs_data&")});

        // 1 s measured; module 15 spent 125 ms, module 60 a third of a ms
        // per 1 s... and the server was busy 25 ms (2.5 % halves to 2).
        srs.on_response(srs_line([](int id) { return id == 15 ? 125.0 : id == 60 ? 1.0 : 0.0; },
                                 QStringLiteral("12:00:00"), QStringLiteral("12:00:01"), QStringLiteral("25")));
        // Busy 25 ms over 1000 ms is 2.5 %, which half-even rounding shows as 2. The session
        // length is 1 s.
        QCOMPARE(srs.status[0], QStringLiteral("Start: 12:00:00"));
        QCOMPARE(srs.status[1], QStringLiteral("Stop: 12:00:01"));
        QCOMPARE(srs.status[2], QStringLiteral("Session Length (Sec): 1"));
        QCOMPARE(srs.status[3], QStringLiteral("System Load (%): 2"));
        // Module 15 lands in row 14 of the first grid. Module 60 is row 25 of the second grid (60
        // − 34 − 1), and its 1 ms over 1000 ms shows as 0.1.
        QCOMPARE(srs.srs1.value(14, QStringLiteral("counter")), QStringLiteral("15"));
        QCOMPARE(srs.srs1.value(14, QStringLiteral("average")), QStringLiteral("0.5"));
        QCOMPARE(srs.srs1.value(14, QStringLiteral("sum")), QStringLiteral("125"));
        QCOMPARE(srs.srs1.value(14, QStringLiteral("module_load")), QStringLiteral("12.5"));
        QCOMPARE(srs.srs2.value(25, QStringLiteral("module_load")), QStringLiteral("0.1"));
        // loads keeps each module's load as a number next to the grid text.
        QCOMPARE(srs.loads[14], 12.5);

        // A short or unreadable answer leaves the last figures.
        srs.on_response(QStringLiteral("qz_get_srs_data_responce&1&2&3"));
        // Every sum is 1 here, yet nothing changes: the unreadable start rejects the whole answer
        // before any row or panel is written.
        srs.on_response(srs_line([](int) { return 1.0; }, QStringLiteral("x"), QStringLiteral("12:00:01"),
                                 QStringLiteral("25")));
        QCOMPARE(srs.srs1.value(14, QStringLiteral("module_load")), QStringLiteral("12.5"));
        QCOMPARE(srs.status[3], QStringLiteral("System Load (%): 2"));
    }
};

QTEST_GUILESS_MAIN(TestServerStatistics)
#include "test_server_statistics.moc"
