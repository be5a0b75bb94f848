/*
 * Checks the message catalogue and how Dispatcher routes lines. Names are split into an
 * always-accepted list and a gated list. The dispatcher takes the text before the first '&' as the
 * name and runs the handler registered for it with on(). Gated names are dropped until
 * set_game_data_loaded() is called, and from then on they stay accepted.
 */
#include "core/net/dispatcher.h"
#include "core/net/message_catalogue.h"

#include <QTest>

using namespace dk;

class TestDispatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogue_names_are_distinct()
    {
        QSet<QString> names;
        for (auto n : kAlwaysAcceptedMessages)
            names.insert(n.toString());
        for (auto n : kGatedMessages)
            names.insert(n.toString());
        // The set holds as many names as both lists together, so no name repeats, within one list
        // or across the two.
        QCOMPARE(names.size(), qsizetype(kAlwaysAcceptedMessages.size() + kGatedMessages.size()));
        QCOMPARE(message_gate(u"qz_round_start"), MessageGate::Gated);
        QCOMPARE(message_gate(u"qz_load_game_responce"), MessageGate::Always);
        // Lookup is case-sensitive, so the upper-case name is Unknown.
        QCOMPARE(message_gate(u"QZ_ROUND_START"), MessageGate::Unknown);
    }

    void routing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("handled");
        QTest::newRow("gated before load") << "qz_round_start&1" << false << "";
        QTest::newRow("gated after load") << "qz_round_start&1" << true << "qz_round_start";
        QTest::newRow("always before load") << "qz_search_sn_responce&`" << false << "qz_search_sn_responce";
        // A line needs '&' after its name, and the name must exactly match a catalogued one that
        // has a handler. The handler receives the whole line.
        QTest::newRow("no ampersand") << "qz_round_start" << true << "";
        QTest::newRow("bare name") << "qz_force_all_players_logout&" << true << "qz_force_all_players_logout";
        QTest::newRow("letter case") << "qz_Round_start&1" << true << "";
        QTest::newRow("unknown") << "qz_hello&1" << true << "";
        QTest::newRow("prefix of a name") << "qz_round&1" << true << "";
        QTest::newRow("catalogued, no handler") << "qz_get_fans_responce&0" << true << "";
    }
    void routing()
    {
        QFETCH(QString, line);
        QFETCH(bool, loaded);
        QFETCH(QString, handled);
        Dispatcher d;
        QStringList calls;
        for (const QString &name : {QStringLiteral("qz_round_start"), QStringLiteral("qz_search_sn_responce"),
                                   QStringLiteral("qz_force_all_players_logout")})
            d.on(name, [&calls, name](const QString &l) { calls << name + u'|' + l; });
        if (loaded)
            d.set_game_data_loaded();
        // dispatch_line returns whether a handler ran.
        const bool ran = d.dispatch_line(line);
        QCOMPARE(ran, !handled.isEmpty());
        QCOMPARE(calls, handled.isEmpty() ? QStringList{} : QStringList{handled + u'|' + line});
    }

    void gate_opens_for_good()
    {
        Dispatcher d;
        int starts = 0;
        d.on(u"qz_round_start", [&](const QString &) { ++starts; });
        // The load response is always accepted, and its handler opens the gate.
        d.on(u"qz_load_game_responce", [&](const QString &) { d.set_game_data_loaded(); });
        // This round start is dropped and not replayed after the gate opens, so only rounds 2 and
        // 3 are counted.
        d.dispatch_line(QStringLiteral("qz_round_start&1"));
        QCOMPARE(starts, 0);
        d.dispatch_line(QStringLiteral("qz_load_game_responce&1"));
        d.dispatch_line(QStringLiteral("qz_round_start&2"));
        d.dispatch_line(QStringLiteral("qz_round_start&3"));
        QCOMPARE(starts, 2);
    }
};

QTEST_GUILESS_MAIN(TestDispatcher)
#include "test_dispatcher.moc"
