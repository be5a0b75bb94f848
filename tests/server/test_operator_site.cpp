// The operator's web site served beside the game server: the rules, the
// status, the card shop and the upgrade offer, read over loopback HTTP the
// way a browser and the client read them.

#include "core/table/bet_catalogue.h"
#include "server/web/operator_site.h"
#include "server_harness.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

struct Page {
    int status = 0;
    QByteArray type;
    QByteArray body;
};

ServerOptions site_options()
{
    ServerOptions o = test_options();
    o.web_port = 0;
    return o;
}

Page get(const QString &url, const QByteArray &accept = {})
{
    QNetworkAccessManager net;
    QNetworkRequest request{QUrl(url)};
    if (!accept.isEmpty())
        request.setRawHeader("Accept", accept);
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    if (!done.wait(5000))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

QJsonObject status_json(Harness &h)
{
    return QJsonDocument::fromJson(get(h.server.site()->url(u"/server-status"), "application/json").body).object();
}

} // namespace

class TestOperatorSite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pages_answer_with_their_content_type_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("help") << "/help" << QByteArray() << 200 << QByteArray("text/html");
        QTest::newRow("status page") << "/server-status" << QByteArray("text/html,*/*") << 200
                                     << QByteArray("text/html");
        QTest::newRow("status data") << "/server-status" << QByteArray("application/json") << 200
                                     << QByteArray("application/json");
        QTest::newRow("card") << "/shop/card/300" << QByteArray() << 200 << QByteArray("text/html");
        QTest::newRow("no such card") << "/shop/card/7" << QByteArray() << 404 << QByteArray("text/html");
        QTest::newRow("version") << "/version.json" << QByteArray() << 200 << QByteArray("application/json");
        QTest::newRow("download page") << "/download" << QByteArray() << 200 << QByteArray("text/html");
        QTest::newRow("program") << "/download/dk-roulette" << QByteArray() << 200
                                 << QByteArray("application/octet-stream");
        QTest::newRow("missing") << "/nothing" << QByteArray() << 404 << QByteArray("text/html");
    }
    void pages_answer_with_their_content_type()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, accept);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.offer_program = dir.filePath(QStringLiteral("dk-roulette"));
        QFile program(o.offer_program);
        QVERIFY(program.open(QIODevice::WriteOnly) && program.write("program") == 7);
        program.close();
        Harness h(o);
        QVERIFY(h.started);
        const Page page = get(h.server.site()->url(path), accept);
        QCOMPARE(page.status, status);
        QVERIFY2(page.type.startsWith(type), page.type.constData());
    }

    void help_lists_every_bet_with_its_payout_and_this_servers_limits()
    {
        ServerOptions o = site_options();
        o.limits.values[0] = 2;  // straight up minimum
        o.limits.values[1] = 40; // straight up maximum
        o.rounds = 17;
        Harness h(o);
        QVERIFY(h.started);
        const QString help = QString::fromUtf8(get(h.server.site()->url(u"/help")).body);
        const QRegularExpression row(QStringLiteral(
            "<tr id=\"bet-(\\d+)\"><td class=\"num\">\\d+</td><td>([^<]*)</td><td>[^<]*</td>"
            "<td class=\"payout\">([^<]+)</td><td class=\"num\">(\\d+)</td><td class=\"num\">(\\d+)</td>"));
        int rows = 0;
        for (auto it = row.globalMatch(help); it.hasNext(); ++rows) {
            const auto m = it.next();
            const Bet &bet = BetCatalogue::instance().bet(m.captured(1).toInt());
            QCOMPARE(m.captured(1).toInt(), rows);
            QCOMPARE(m.captured(2), bet.display_name.toHtmlEscaped());
            QCOMPARE(m.captured(3), BetCatalogue::kind_info(bet.kind).payout_text.toString());
            QCOMPARE(m.captured(4).toInt(), o.limits.min(bet.kind));
            QCOMPARE(m.captured(5).toInt(), o.limits.max(bet.kind));
        }
        QCOMPARE(rows, kBetCount);
        QVERIFY(help.contains(QStringLiteral("<b>17</b> rounds")));
        QVERIFY(help.contains(QStringLiteral("Keeper 1: 50%, Keeper 2: 35%, Keeper 3: 15%")));
        QVERIFY(help.contains(QStringLiteral("Winners: 80%, System: 10%, Referrals: 10%")));
        QVERIFY(help.contains(QStringLiteral("RNG tester")));
    }

    void a_shop_visit_issues_a_card_the_cashier_accepts()
    {
        Harness h(site_options());
        QVERIFY(h.started);
        Player a = h.player("anna");
        const Page page = get(h.server.site()->url(u"/shop/card/50"));
        const auto m = QRegularExpression(QStringLiteral("id=\"payment_id\" readonly value=\"(\\d+)\""))
                           .match(QString::fromUtf8(page.body));
        QVERIFY(m.hasMatch());
        const QString payment = m.captured(1);
        QCOMPARE(payment.size(), 13);
        a->send(u"qz_add_payment&", {a.name, payment});
        QCOMPARE(a->take(u"qz_add_payment_responce").mid(1), (QStringList{payment, "0"}));
        a->send(u"qz_get_payment_status&", {a.id, payment});
        QCOMPARE(a->take(u"qz_get_payment_status_responce").mid(1), (QStringList{payment, "50", "0"}));
    }

    void the_game_data_carries_the_site_addresses_only_when_it_runs()
    {
        for (const bool site : {true, false}) {
            Harness h(site ? site_options() : test_options());
            QVERIFY(h.started);
            auto w = h.connect();
            const QString serial =
                h.register_account(*w, QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("house"));
            h.login(*w, serial, QStringLiteral("pw"));
            const QStringList f = w->take(u"qz_load_game_responce");
            QVERIFY(f.size() > 101);
            const QStringList urls = f.mid(96, 6);
            if (!site) {
                QCOMPARE(urls, QStringList(6, QStringLiteral("`")));
                continue;
            }
            const OperatorSite &s = *h.server.site();
            QCOMPARE(urls, QStringList({s.url(u"/help"), s.url(u"/server-status")}) + s.card_urls());
            QVERIFY(urls[0].startsWith(QStringLiteral("http://127.0.0.1:")));
        }
    }

    void the_status_follows_a_running_game()
    {
        Harness h(site_options());
        QVERIFY(h.started);
        QJsonObject status = status_json(h);
        QCOMPARE(status.value(u"up").toBool(), true);
        QCOMPARE(status.value(u"game").toObject().value(u"stage").toString(), QStringLiteral("ticket sales"));
        QCOMPARE(status.value(u"rooms").toArray().size(), 5);

        Player a = h.player("anna");
        Player b = h.player("bruno");
        QCOMPARE(h.join(a, "r5"), QStringLiteral("0"));
        QCOMPARE(h.join(b, "r5"), QStringLiteral("0"));
        QVERIFY(h.advance_through("start game"));
        status = status_json(h);
        const QJsonObject game = status.value(u"game").toObject();
        QCOMPARE(status.value(u"users_online").toInt(), 2);
        QCOMPARE(game.value(u"id").toString(), h.server.game().game_id());
        QCOMPARE(game.value(u"stage").toString(), QStringLiteral("running"));
        QCOMPARE(game.value(u"round").toInt(), 1);
        QCOMPARE(game.value(u"phase").toString(), QStringLiteral("bets open"));
        QJsonObject r5;
        for (const QJsonValue &v : status.value(u"rooms").toArray()) {
            if (v.toObject().value(u"code").toString() == u"r5")
                r5 = v.toObject();
        }
        QCOMPARE(r5.value(u"state").toString(), QStringLiteral("running"));
        QCOMPARE(r5.value(u"players").toInt(), 2);
        QVERIFY(QString::fromUtf8(get(h.server.site()->url(u"/server-status")).body)
                    .contains(QStringLiteral("2 users online")));
    }

    void the_version_file_describes_the_offered_program()
    {
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.offer_program = dir.filePath(QStringLiteral("dk-roulette"));
        o.offer_version = 249;
        const QByteArray bytes = QByteArray(100000, 'x') + "end";
        QFile program(o.offer_program);
        QVERIFY(program.open(QIODevice::WriteOnly) && program.write(bytes) == bytes.size());
        program.close();
        Harness h(o);
        QVERIFY(h.started);
        const QJsonObject v = QJsonDocument::fromJson(get(h.server.site()->url(u"/version.json")).body).object();
        QCOMPARE(v.value(u"version").toInt(), 249);
        QCOMPARE(v.value(u"version_text").toString(), QStringLiteral("2.49"));
        QCOMPARE(v.value(u"size").toInteger(), bytes.size());
        QCOMPARE(v.value(u"sha256").toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(get(v.value(u"url").toString()).body, bytes);

        // Without a program there is nothing to offer.
        QVERIFY(QFile::remove(o.offer_program));
        QCOMPARE(get(h.server.site()->url(u"/version.json")).status, 404);
    }
};

QTEST_GUILESS_MAIN(TestOperatorSite)
#include "test_operator_site.moc"
