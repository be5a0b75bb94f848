// The player search of the lover tab: names containing the text, most fans
// first, at most ten, and never the player who searches.

#include "server_harness.h"

#include <QLoggingCategory>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

class TestServerPlayerSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Silences info messages, since each test registers sixteen players.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("dk.server.info=false")); }

    void the_searcher_is_left_out_data()
    {
        QTest::addColumn<QString>("searcher");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("count");
        // The text matches anywhere in a name, so "anna" finds anna, annabel and joanna. The count
        // field gives the number listed, or "10 of 11" when more than ten match: every p name but
        // the searcher's leaves eleven.
        QTest::newRow("among the matches") << "anna" << "anna" << QStringList{"annabel", "joanna"} << "2";
        QTest::newRow("not a match") << "bruno" << "anna" << QStringList{"anna", "annabel", "joanna"} << "3";
        QTest::newRow("the only match") << "bruno" << "bru" << QStringList{} << "0";
        QTest::newRow("among more than ten") << "p05" << "p"
                                             << QStringList{"p01", "p02", "p03", "p04", "p06", "p07", "p08", "p09",
                                                            "p10", "p11"}
                                             << "10 of 11";
        // p12 searches, so p01 to p10 fill the ten places and p11, the eleventh match, is left
        // out.
        QTest::newRow("past the first ten") << "p12" << "p"
                                            << QStringList{"p01", "p02", "p03", "p04", "p05", "p06", "p07", "p08",
                                                           "p09", "p10"}
                                            << "10 of 11";
    }
    void the_searcher_is_left_out()
    {
        QFETCH(QString, searcher);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, count);
        Harness h;
        QStringList everyone{"anna", "annabel", "joanna", "bruno"};
        for (int i = 1; i <= 12; ++i)
            everyone.append(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')));
        Player me;
        for (const QString &name : std::as_const(everyone)) {
            Player p = h.player(name);
            if (name == searcher)
                me = std::move(p);
        }
        me->send(u"qz_get_players&", {text});
        const QStringList found = me->take(u"qz_get_players_responce");
        QStringList listed;
        // Only the first value of each record, the name, is compared. No account has fans here, so
        // the expected lists are in name order.
        for (const QStringList &record : WireClient::records(found, 1))
            listed.append(record.value(0));
        QCOMPARE(listed, names);
        // Field 1 is the number of names listed, and field 3 is the count text from the data.
        QCOMPARE(found.value(1), QString::number(names.size()));
        QCOMPARE(found.value(3), count);
    }
};

QTEST_GUILESS_MAIN(TestServerPlayerSearch)
#include "test_server_player_search.moc"
