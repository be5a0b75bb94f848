// The operator's web site served beside the game server: the rules, the
// status, the shop, the upgrade files, and who may have a top-up card made,
// read over loopback HTTP (and HTTPS) the way a browser, the client and the
// operator's scripts read them.

#include "core/table/bet_catalogue.h"
#include "server/web/operator_site.h"
#include "server_harness.h"
#include "site_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace dk;
using namespace dk::srv;
using namespace dk::srv::test;

namespace {

// Sent as a Bearer token and written into the token file. At 30 bytes it clears the at-least-16
// length that the "too short" row below sees refused.
const QByteArray kToken = "the-operators-token-0123456789";

// Setting web_port turns the site on: with test_options alone, the game data carries no site
// addresses (see the game data test). Port 0 leaves the tests to read the real port through
// site()->port().
ServerOptions site_options()
{
    ServerOptions o = test_options();
    o.web_port = 0;
    return o;
}

// The JSON Accept header picks the data form of /server-status over its HTML page. fetch returns
// an empty Page after a 5 s timeout, and an empty or unparsable body gives an empty object here.
// Then every lookup reads as its default, and the comparisons fail rather than crash.
QJsonObject status_json(Harness &h)
{
    return QJsonDocument::fromJson(
               fetch(h.server.site()->url(u"/server-status"), "GET", {"Accept", "application/json"}).body)
        .object();
}

// The cards the server issued, as its log tells them.
class IssuedCards {
public:
    // count_ is static and shared, so each instance starts it from zero. The handler it replaces
    // is kept so messages still reach it.
    IssuedCards()
    {
        count_ = 0;
        previous_ = qInstallMessageHandler(&IssuedCards::on_message);
    }
    // Puts back the handler that was in place when this instance was made, so two instances would
    // have to end in the reverse order of their making.
    ~IssuedCards() { qInstallMessageHandler(previous_); }
    // Guarded by the mutex because Qt may call a message handler from whatever thread logs.
    static int count()
    {
        QMutexLocker lock(&mutex_);
        return count_;
    }

private:
    // Counts only messages whose text starts with "top-up card of", one per card the server
    // reports. Every message, counted or not, is passed on to the earlier handler when there was
    // one, so the test log stays complete.
    static void on_message(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (text.startsWith(QStringLiteral("top-up card of"))) {
            QMutexLocker lock(&mutex_);
            ++count_;
        }
        if (previous_)
            previous_(type, context, text);
    }
    // Static because qInstallMessageHandler takes a plain function pointer with no object. So
    // there is one count for the whole program, and only one instance can be counting at a time.
    static inline QtMessageHandler previous_ = nullptr;
    static inline QMutex mutex_;
    static inline int count_ = 0;
};

} // namespace

// Every test builds its own Harness, so each gets a fresh game server, site and database, and
// nothing carries over between tests or data rows.
class TestOperatorSite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names a path, the Accept header to send, and the status and Content-Type prefix
    // expected. Only /server-status answers differently by Accept: HTML for a browser's list, JSON
    // when asked for it.
    void every_page_answers_with_its_type_and_the_guard_headers_data()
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
        QTest::newRow("shop") << "/shop" << QByteArray() << 200 << QByteArray("text/html");
        // Card paths answer only for a known card amount written as plain digits. 300 is served, 7
        // is not a card, and "+25" is refused even though 25 is a card elsewhere.
        QTest::newRow("card") << "/shop/card/300" << QByteArray() << 200 << QByteArray("text/html");
        QTest::newRow("no such card") << "/shop/card/7" << QByteArray() << 404 << QByteArray("text/html");
        QTest::newRow("not a card") << "/shop/card/+25" << QByteArray() << 404 << QByteArray("text/html");
        QTest::newRow("stylesheet") << "/site.css" << QByteArray() << 200 << QByteArray("text/css");
        QTest::newRow("version") << "/version.json" << QByteArray() << 200 << QByteArray("application/json");
        QTest::newRow("download page") << "/download" << QByteArray() << 200 << QByteArray("text/html");
        QTest::newRow("program") << "/download/dk-roulette" << QByteArray() << 200
                                 << QByteArray("application/octet-stream");
        QTest::newRow("missing") << "/nothing" << QByteArray() << 404 << QByteArray("text/html");
        // The root redirects to /help, checked through the Location header below.
        QTest::newRow("root") << "/" << QByteArray() << 302 << QByteArray("text/plain");
    }
    // The program file and an empty signed statement are written first, so /download/dk-roulette
    // and /version.json answer 200; without those files they answer 404, as the version test
    // shows. startsWith on the type lets a charset parameter follow it.
    void every_page_answers_with_its_type_and_the_guard_headers()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, accept);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.offer_program = dir.filePath(QStringLiteral("dk-roulette"));
        o.offer_statement = dir.filePath(QStringLiteral("version.json"));
        QVERIFY(write_file(o.offer_program, "program"));
        QVERIFY(write_file(o.offer_statement, R"({"statement": "", "signatures": []})"));
        Harness h(o);
        QVERIFY(h.started);
        const Page page = fetch(h.server.site()->url(path), "GET", {"Accept", accept});
        QCOMPARE(page.status, status);
        QVERIFY2(page.header("content-type").startsWith(type), page.header("content-type").constData());
        QCOMPARE(page.header("x-content-type-options"), QByteArray("nosniff"));
        const QByteArray policy = page.header("content-security-policy");
        QVERIFY2(policy.contains("default-src 'self'") && policy.contains("frame-ancestors 'none'"),
                 policy.constData());
        QCOMPARE(page.header("referrer-policy"), QByteArray("no-referrer"));
        if (status == 302)
            QCOMPARE(page.header("location"), QByteArray("/help"));
        // Pages keep working under that policy: nothing inline.
        if (type == "text/html") {
            const QString body = QString::fromUtf8(page.body);
            // Inline style and script elements, and style= or on...= attributes, would be blocked
            // by the default-src 'self' policy checked above. So every HTML page must carry none
            // of them.
            QVERIFY(!body.contains(QRegularExpression(QStringLiteral("<style|<script|\\s(style|on[a-z]+)\\s*="))));
        }
    }

    // Includes a missing page, and a 100000-byte program to show that HEAD reports a large body's
    // length without sending it.
    void head_is_get_without_its_body_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("help") << "/help";
        QTest::newRow("card") << "/shop/card/25";
        QTest::newRow("stylesheet") << "/site.css";
        QTest::newRow("program") << "/download/dk-roulette";
        QTest::newRow("missing") << "/nothing";
    }
    // HEAD must match GET in status and type, and its Content-Length must equal the length of
    // GET's body, for example 100000 for the program row. Its own body must be empty.
    void head_is_get_without_its_body()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.offer_program = dir.filePath(QStringLiteral("dk-roulette"));
        QVERIFY(write_file(o.offer_program, QByteArray(100000, 'p')));
        Harness h(o);
        QVERIFY(h.started);
        const Page get = fetch(h.server.site()->url(path));
        const Page head = fetch(h.server.site()->url(path), "HEAD");
        QCOMPARE(head.status, get.status);
        QCOMPARE(head.header("content-type"), get.header("content-type"));
        QCOMPARE(head.header("content-length").toLongLong(), get.body.size());
        QVERIFY(head.body.isEmpty());
        QCOMPARE(head.header("x-content-type-options"), QByteArray("nosniff"));
    }

    // Card paths also allow POST, since a card is made by posting to one; every other page allows
    // only GET and HEAD.
    void other_methods_get_405_and_what_is_allowed_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("allow");
        QTest::newRow("post a page") << QByteArray("POST") << "/help" << QByteArray("GET, HEAD");
        QTest::newRow("put") << QByteArray("PUT") << "/server-status" << QByteArray("GET, HEAD");
        QTest::newRow("delete a card") << QByteArray("DELETE") << "/shop/card/25" << QByteArray("GET, HEAD, POST");
        QTest::newRow("options") << QByteArray("OPTIONS") << "/version.json" << QByteArray("GET, HEAD");
        QTest::newRow("a made-up method") << QByteArray("BREW") << "/download" << QByteArray("GET, HEAD");
    }
    // A raw connection sends methods such as BREW that a browser would not. Content-Length 0 tells
    // the site there is no body to wait for. The Allow and nosniff headers are matched exactly as
    // the site writes them, capitalisation included.
    void other_methods_get_405_and_what_is_allowed()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, allow);
        Harness h(site_options());
        QVERIFY(h.started);
        RawConnection c(h.server.site()->port());
        QVERIFY(c.connected());
        c.send(method + ' ' + path.toLatin1() + " HTTP/1.1\r\nHost: test\r\nContent-Length: 0\r\n\r\n");
        QVERIFY(c.wait_answer(5000));
        QCOMPARE(c.status(), 405);
        QVERIFY2(c.received.contains("\r\nAllow: " + allow + "\r\n"), c.received.constData());
        QVERIFY(c.received.contains("\r\nX-Content-Type-Options: nosniff\r\n"));
    }

    // "wrong token" differs from kToken only in its last byte and "token cut short" lacks the last
    // byte, so a prefix match or a partial comparison would be caught. The scheme name is
    // case-insensitive ("BEARER" passes). A GET shows the card page without making a card. Without
    // a token file, even the right token gets 403.
    void only_the_operators_token_has_a_card_made_data()
    {
        QTest::addColumn<bool>("selling");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("made");
        const QByteArray right = "Bearer " + kToken;
        QTest::newRow("a visit") << true << QByteArray("GET") << right << 200 << false;
        QTest::newRow("no token") << true << QByteArray("POST") << QByteArray() << 403 << false;
        QTest::newRow("wrong token") << true << QByteArray("POST")
                                     << QByteArray("Bearer the-operators-token-0123456788") << 403 << false;
        QTest::newRow("token cut short") << true << QByteArray("POST") << right.left(right.size() - 1) << 403 << false;
        QTest::newRow("another scheme") << true << QByteArray("POST") << "Basic " + kToken << 403 << false;
        QTest::newRow("right token") << true << QByteArray("POST") << right << 200 << true;
        QTest::newRow("scheme in capitals") << true << QByteArray("POST") << "BEARER " + kToken << 200 << true;
        QTest::newRow("selling off") << false << QByteArray("POST") << right << 403 << false;
    }
    // The token file is written with a trailing newline, which the "right token" row shows the
    // server accepts. IssuedCards is created after the server has started and resets the count, so
    // only cards made by this one request are counted. A made card shows both in the log and as a
    // payment_id element in the page.
    void only_the_operators_token_has_a_card_made()
    {
        QFETCH(bool, selling);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        QFETCH(bool, made);
        QTemporaryDir dir;
        ServerOptions o = site_options();
        if (selling) {
            o.web_token_file = dir.filePath(QStringLiteral("web-token"));
            QVERIFY(write_file(o.web_token_file, kToken + '\n', kOwnerOnly));
        }
        Harness h(o);
        QVERIFY(h.started);
        IssuedCards issued;
        QList<QByteArray> fields;
        if (!authorization.isEmpty())
            fields << "Authorization" << authorization;
        const Page page = fetch(h.server.site()->url(u"/shop/card/25"), method, fields);
        QCOMPARE(page.status, status);
        QCOMPARE(IssuedCards::count(), made ? 1 : 0);
        QCOMPARE(page.body.contains("id=\"payment_id\""), made);
    }

    // Asking for JSON returns the card's token amount and its 13-character payment id. Anna then
    // redeems that id over the game protocol. mid(1) drops each response's first field, leaving
    // the id with "0" after adding it, and the id, the 50 tokens and "0" from the status query.
    void a_card_sold_to_the_operator_pays_in_the_cashier()
    {
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.web_token_file = dir.filePath(QStringLiteral("web-token"));
        QVERIFY(write_file(o.web_token_file, kToken, kOwnerOnly));
        Harness h(o);
        QVERIFY(h.started);
        Player a = h.player("anna");
        const Page page = fetch(h.server.site()->url(u"/shop/card/50"), "POST",
                                {"Authorization", "Bearer " + kToken, "Accept", "application/json"});
        QCOMPARE(page.status, 200);
        const QJsonObject card = QJsonDocument::fromJson(page.body).object();
        QCOMPARE(card.value(u"tokens").toInt(), 50);
        const QString payment = card.value(u"payment_id").toString();
        QCOMPARE(payment.size(), 13);
        a->send(u"qz_add_payment&", {a.name, payment});
        QCOMPARE(a->take(u"qz_add_payment_responce").mid(1), (QStringList{payment, "0"}));
        a->send(u"qz_get_payment_status&", {a.id, payment});
        QCOMPARE(a->take(u"qz_get_payment_status_responce").mid(1), (QStringList{payment, "50", "0"}));
    }

    // With web_cards_per_minute at 2, the third POST in the same minute gets 429 with a
    // Retry-After of at least one second. The log shows only two cards made.
    void even_the_operator_gets_only_so_many_cards_a_minute()
    {
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.web_token_file = dir.filePath(QStringLiteral("web-token"));
        o.web_cards_per_minute = 2;
        QVERIFY(write_file(o.web_token_file, kToken, kOwnerOnly));
        Harness h(o);
        QVERIFY(h.started);
        IssuedCards issued;
        const QList<QByteArray> token{"Authorization", "Bearer " + kToken};
        QCOMPARE(fetch(h.server.site()->url(u"/shop/card/25"), "POST", token).status, 200);
        QCOMPARE(fetch(h.server.site()->url(u"/shop/card/25"), "POST", token).status, 200);
        const Page third = fetch(h.server.site()->url(u"/shop/card/25"), "POST", token);
        QCOMPARE(third.status, 429);
        QVERIFY(third.header("retry-after").toInt() >= 1);
        QCOMPARE(IssuedCards::count(), 2);
    }

    // Rows: no file at all (its permissions are then unused); a file readable by others or by the
    // group, refused with advice naming chmod 600; a token shorter than 16 bytes; and a private,
    // long-enough token, which starts.
    void the_token_file_must_be_private_and_present_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("missing") << QByteArray() << 0 << "No such file";
        QTest::newRow("read by all") << kToken << int(kOwnerOnly | QFile::ReadOther) << "chmod 600";
        QTest::newRow("read by the group") << kToken << int(kOwnerOnly | QFile::ReadGroup) << "chmod 600";
        QTest::newRow("too short") << QByteArray("short") << int(kOwnerOnly) << "at least 16";
        QTest::newRow("private") << kToken << int(kOwnerOnly) << QString();
    }
    // A bare GameServer is used because the start itself is under test; Harness would only warn
    // when it failed. For the private row the refusal is empty, and error.contains of an empty
    // string is always true, so that row checks only that the start succeeds.
    void the_token_file_must_be_private_and_present()
    {
        QFETCH(QByteArray, token);
        QFETCH(int, permissions);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.web_token_file = dir.filePath(QStringLiteral("web-token"));
        if (!token.isEmpty())
            QVERIFY(write_file(o.web_token_file, token, QFile::Permissions(permissions)));
        GameServer server(o);
        QString error;
        QCOMPARE(server.start(&error), refusal.isEmpty());
        QVERIFY2(error.contains(refusal), qPrintable(error));
    }

    // The statement file is read on each request rather than once at start. The bytes are served
    // unchanged, a change is seen at once, and a missing or oversized file gives 404.
    void the_version_statement_is_served_as_it_is()
    {
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.offer_statement = dir.filePath(QStringLiteral("version.json"));
        Harness h(o);
        QVERIFY(h.started);
        const QString url = h.server.site()->url(u"/version.json");
        QCOMPARE(fetch(url).status, 404); // none yet

        const QByteArray first = R"({"statement": "eyJ2ZXJzaW9uIjogMjQ5fQ==", "signatures": []})";
        QVERIFY(write_file(o.offer_statement, first));
        Page page = fetch(url);
        QCOMPARE(page.status, 200);
        QCOMPARE(page.header("content-type"), QByteArray("application/json"));
        QCOMPARE(page.body, first);

        // A new statement is served as soon as the file changes.
        const QByteArray second = first + "\n ";
        // Appending "\n " changes the bytes but keeps the JSON valid, so the exact-body comparison
        // proves the file was read again.
        QVERIFY(write_file(o.offer_statement, second));
        QCOMPARE(fetch(url).body, second);

        // Bigger than any statement: not served.
        QVERIFY(write_file(o.offer_statement, QByteArray(64 * 1024 + 1, ' ')));
        // 64 * 1024 + 1 = 65537 bytes, one past the largest statement served.
        QCOMPARE(fetch(url).status, 404);
        QVERIFY(QFile::remove(o.offer_statement));
        QCOMPARE(fetch(url).status, 404);
    }

    // 300000 bytes of 'x' plus "end" make 300003 bytes. The download must return them exactly, and
    // the download page must state that size. Once the file is removed, the program answers 404.
    void the_program_downloads_as_it_is()
    {
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.offer_program = dir.filePath(QStringLiteral("dk-roulette"));
        const QByteArray bytes = QByteArray(300000, 'x') + "end";
        QVERIFY(write_file(o.offer_program, bytes));
        Harness h(o);
        QVERIFY(h.started);
        QCOMPARE(fetch(h.server.site()->url(u"/download/dk-roulette")).body, bytes);
        QVERIFY(fetch(h.server.site()->url(u"/download")).body.contains("300003 bytes"));
        QVERIFY(QFile::remove(o.offer_program));
        QCOMPARE(fetch(h.server.site()->url(u"/download/dk-roulette")).status, 404);
    }

    // Per the comments below, limits.values[0] and [1] are the straight-up minimum and maximum.
    // The regex captures each row's bet id, display name, payout text, minimum and maximum, and
    // each is checked against the catalogue and these options.
    void help_lists_every_bet_with_its_payout_and_this_servers_limits()
    {
        ServerOptions o = site_options();
        o.limits.values[0] = 2;  // straight up minimum
        o.limits.values[1] = 40; // straight up maximum
        o.rounds = 17;
        Harness h(o);
        QVERIFY(h.started);
        const QString help = QString::fromUtf8(fetch(h.server.site()->url(u"/help")).body);
        const QRegularExpression row(QStringLiteral(
            "<tr id=\"bet-(\\d+)\"><td class=\"num\">\\d+</td><td>([^<]*)</td><td>[^<]*</td>"
            "<td class=\"payout\">([^<]+)</td><td class=\"num\">(\\d+)</td><td class=\"num\">(\\d+)</td>"));
        int rows = 0;
        for (auto it = row.globalMatch(help); it.hasNext(); ++rows) {
            const auto m = it.next();
            const Bet &bet = BetCatalogue::instance().bet(m.captured(1).toInt());
            // Rows must come in catalogue order with ids 0, 1, 2, ..., and their count must equal
            // kBetCount, so no bet is skipped or repeated.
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

    // Fields 96 to 101 of the load-game response carry six site addresses: help, status, then the
    // card addresses from card_urls. Checking size > 101 makes sure index 101 exists. Without the
    // site, all six are the backtick placeholder.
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

    void with_tls_the_site_and_its_addresses_are_https()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("the openssl command is not installed (scripts/install-deps installs it)");
        QTemporaryDir dir;
        ServerOptions o = site_options();
        o.web_certificate_file = dir.filePath(QStringLiteral("site.pem"));
        o.web_key_file = dir.filePath(QStringLiteral("site.key"));
        // A throw-away certificate for this test alone.
        QProcess make;
        make.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                             "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                             "-keyout", o.web_key_file, "-out", o.web_certificate_file});
        QVERIFY(make.waitForFinished(30000) && make.exitCode() == 0);
        Harness h(o);
        QVERIFY(h.started);
        const OperatorSite &site = *h.server.site();
        QVERIFY(site.url(u"/help").startsWith(QStringLiteral("https://127.0.0.1:")));
        for (const QString &card : site.card_urls())
            QVERIFY(card.startsWith(QStringLiteral("https://")));

        // Starts from the defaults so only the trusted certificates change.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(o.web_certificate_file));
        const Page page = fetch(site.url(u"/help"), "GET", {}, {}, &tls);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("Dasher-Keepers Roulette"));
        QVERIFY(page.header("strict-transport-security").startsWith("max-age="));

        // Plain HTTP to the TLS port gets no page.
        RawConnection plain(site.port());
        // A plain HTTP request to the TLS port must end in a closed connection, and no page text
        // may ever arrive on it.
        QVERIFY(plain.connected());
        plain.send("GET /help HTTP/1.1\r\nHost: test\r\n\r\n");
        QVERIFY(plain.wait_closed(5000));
        QVERIFY(!plain.received.contains("Dasher-Keepers"));
    }

    // Before anyone plays, the game is in ticket sales and the status lists 5 rooms. test_options
    // asks for two players, so anna and bruno joining r5 lets the game start. Stepping the manual
    // clock through "start game" leaves round 1 with bets open.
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
        // advance_through runs the schedule's steps on the manual clock up to and including the
        // one named. It returns false if a step fails or the step is not reached within 100 steps.
        QVERIFY(h.advance_through("start game"));
        status = status_json(h);
        const QJsonObject game = status.value(u"game").toObject();
        QCOMPARE(status.value(u"users_online").toInt(), 2);
        QCOMPARE(game.value(u"id").toString(), h.server.game().game_id());
        QCOMPARE(game.value(u"stage").toString(), QStringLiteral("running"));
        QCOMPARE(game.value(u"round").toInt(), 1);
        QCOMPARE(game.value(u"phase").toString(), QStringLiteral("bets open"));
        QJsonObject r5;
        // Rooms come as an array of objects, so r5 is found by its code, not by position.
        for (const QJsonValue &v : status.value(u"rooms").toArray()) {
            if (v.toObject().value(u"code").toString() == u"r5")
                r5 = v.toObject();
        }
        QCOMPARE(r5.value(u"state").toString(), QStringLiteral("running"));
        QCOMPARE(r5.value(u"players").toInt(), 2);
        QVERIFY(QString::fromUtf8(fetch(h.server.site()->url(u"/server-status")).body)
                    .contains(QStringLiteral("2 users online")));
    }
};

// No GUI, but an event loop: fetch and RawConnection wait with it running so the site, built on
// the test's thread, can answer.
QTEST_GUILESS_MAIN(TestOperatorSite)
#include "test_operator_site.moc"
