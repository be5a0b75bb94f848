// The operator's site on a phone: every page, read in a real browser
// (headless Chromium) 400 px wide, fits without sideways scrolling; wide
// tables scroll inside their own box. The browser runs offline against a
// server in this process, and is driven over its DevTools pipe.
//
// DK_SITE_SCREENSHOTS=docs/site keeps a screenshot of every page there.

#include "server/web/operator_site.h"
#include "server/web/shop_pages.h"
#include "server_harness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using namespace dk::srv;
using namespace dk::srv::test;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 900;

// Chromium with --remote-debugging-pipe: commands go in on its descriptor 3
// and answers and events come out on 4, JSON texts each ended by a zero byte.
class Browser {
public:
    bool start(const QString &program, QString *why)
    {
        if (::pipe2(to_browser_, O_CLOEXEC) != 0 || ::pipe2(from_browser_, O_CLOEXEC) != 0) {
            *why = QStringLiteral("no pipe");
            return false;
        }
        const int in = to_browser_[0];
        const int out = from_browser_[1];
        process_.setChildProcessModifier([in, out] {
            // Out of the way first, then onto 3 and 4 (dup2 clears close-on-exec).
            const int high_in = ::fcntl(in, F_DUPFD, 10);
            const int high_out = ::fcntl(out, F_DUPFD, 10);
            ::dup2(high_in, 3);
            ::dup2(high_out, 4);
        });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program,
                       {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                        QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"), QStringLiteral("--disable-dev-shm-usage"),
                        QStringLiteral("--no-default-browser-check"),
                        QStringLiteral("--user-data-dir=") + profile_.path(),
                        QStringLiteral("--window-size=%1,%2").arg(kWidth).arg(kHeight),
                        QStringLiteral("--remote-debugging-pipe"), QStringLiteral("about:blank")});
        ::close(to_browser_[0]);
        ::close(from_browser_[1]);
        to_browser_[0] = from_browser_[1] = -1;
        if (!process_.waitForStarted(10000)) {
            *why = process_.errorString();
            return false;
        }
        reader_ = std::make_unique<QSocketNotifier>(from_browser_[0], QSocketNotifier::Read);
        QObject::connect(reader_.get(), &QSocketNotifier::activated, [this] { read(); });
        return true;
    }

    ~Browser()
    {
        reader_.reset();
        for (int fd : {to_browser_[0], to_browser_[1], from_browser_[0], from_browser_[1]}) {
            if (fd >= 0)
                ::close(fd);
        }
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Sends a command and waits (running the event loop, so the server in
    // this process answers the browser) for its result.
    QJsonObject call(const QString &method, const QJsonObject &params = {}, const QString &session = {})
    {
        const int id = ++last_id_;
        QJsonObject message{
            {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
        if (!session.isEmpty())
            message.insert(QStringLiteral("sessionId"), session);
        QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
        bytes.append('\0');
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::write(to_browser_[1], bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n <= 0)
                return {{QStringLiteral("error"), QStringLiteral("the browser's pipe is closed")}};
            sent += n;
        }
        if (!wait_for([&] { return answers_.contains(id); }))
            return {{QStringLiteral("error"), QStringLiteral("no answer to %1").arg(method)}};
        return answers_.take(id);
    }

    bool wait_for_event(const QString &method, const QString &session)
    {
        const bool seen = wait_for([&] {
            return std::any_of(events_.cbegin(), events_.cend(), [&](const QJsonObject &e) {
                return e.value(u"method").toString() == method && e.value(u"sessionId").toString() == session;
            });
        });
        events_.clear();
        return seen;
    }

    void forget_events() { events_.clear(); }

private:
    template <typename Done> bool wait_for(Done done)
    {
        QDeadlineTimer deadline(30000);
        while (!done()) {
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

    void read()
    {
        char chunk[65536];
        const ssize_t n = ::read(from_browser_[0], chunk, sizeof chunk);
        if (n <= 0) {
            reader_->setEnabled(false);
            return;
        }
        buffer_.append(chunk, n);
        for (qsizetype end; (end = buffer_.indexOf('\0')) >= 0; buffer_.remove(0, end + 1)) {
            const QJsonObject message = QJsonDocument::fromJson(buffer_.left(end)).object();
            if (message.contains(u"id"))
                answers_.insert(message.value(u"id").toInt(), message);
            else
                events_.append(message);
        }
    }

    QTemporaryDir profile_;
    QProcess process_;
    int to_browser_[2] = {-1, -1};
    int from_browser_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> reader_;
    QByteArray buffer_;
    QHash<int, QJsonObject> answers_;
    QList<QJsonObject> events_;
    int last_id_ = 0;
};

QJsonObject result_of(const QJsonObject &answer)
{
    return answer.value(u"result").toObject();
}

} // namespace

class TestSiteNarrow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty()) {
            qWarning("chromium is not installed (scripts/install-deps installs it): the site's layout at 400 px "
                     "is NOT checked");
            QSKIP("chromium is not installed");
        }
        ServerOptions o = test_options();
        o.web_port = 0;
        // The download page with a program on offer, its longest form.
        o.offer_program = QCoreApplication::applicationFilePath();
        harness_ = std::make_unique<Harness>(o);
        QVERIFY(harness_->started);
        QVERIFY(harness_->server.site());

        browser_ = std::make_unique<Browser>();
        QString why;
        QVERIFY2(browser_->start(chromium, &why), qPrintable(why));
        const QJsonObject target = result_of(browser_->call(QStringLiteral("Target.createTarget"),
                                                            {{QStringLiteral("url"), QStringLiteral("about:blank")}}));
        QVERIFY2(target.contains(u"targetId"), "the browser opened no page");
        session_ = result_of(browser_->call(QStringLiteral("Target.attachToTarget"),
                                            {{QStringLiteral("targetId"), target.value(u"targetId")},
                                             {QStringLiteral("flatten"), true}}))
                       .value(u"sessionId")
                       .toString();
        QVERIFY(!session_.isEmpty());
        // A phone 400 px wide: the page's viewport tag applies, scroll bars
        // take no room.
        browser_->call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                       {{QStringLiteral("width"), kWidth},
                        {QStringLiteral("height"), kHeight},
                        {QStringLiteral("deviceScaleFactor"), 1},
                        {QStringLiteral("mobile"), true}},
                       session_);
        browser_->call(QStringLiteral("Page.enable"), {}, session_);
    }

    void cleanupTestCase()
    {
        browser_.reset();
        harness_.reset();
    }

    void every_page_fits_400_px_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shot");
        QTest::newRow("help") << "/help"
                              << "help";
        QTest::newRow("server status") << "/server-status"
                                       << "server-status";
        QTest::newRow("shop") << "/shop"
                              << "shop";
        for (int tokens : kCardTokens) {
            QTest::newRow(qPrintable(QStringLiteral("card %1").arg(tokens)))
                << QStringLiteral("/shop/card/%1").arg(tokens)
                << (tokens == kCardTokens[0] ? QStringLiteral("shop-card") : QString());
        }
        QTest::newRow("download") << "/download"
                                  << "download";
        QTest::newRow("root, redirected") << "/" << QString();
        QTest::newRow("not found") << "/no-such-page"
                                   << "not-found";
        // Only the operator's token buys a card; its page is shown as the
        // site would answer it.
        QTest::newRow("card sold") << "card sold"
                                   << "shop-card-sold";
    }

    void every_page_fits_400_px()
    {
        QFETCH(QString, path);
        QFETCH(QString, shot);
        const QString site = harness_->server.site()->url(u"/");
        browser_->forget_events();
        if (path == u"card sold") {
            open(site.chopped(1) + QStringLiteral("/shop"));
            const QString frame = result_of(browser_->call(QStringLiteral("Page.getFrameTree"), {}, session_))
                                      .value(u"frameTree")
                                      .toObject()
                                      .value(u"frame")
                                      .toObject()
                                      .value(u"id")
                                      .toString();
            browser_->call(QStringLiteral("Page.setDocumentContent"),
                           {{QStringLiteral("frameId"), frame},
                            {QStringLiteral("html"), card_sold_page(25, QStringLiteral("4821309975412"))}},
                           session_);
        } else {
            open(site.chopped(1) + path);
        }

        // The stylesheet must have applied, or the figures below would be
        // those of a page without its layout.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("document.readyState === 'complete' && "
                                                         "getComputedStyle(document.body).backgroundColor === "
                                                         "'rgb(16, 20, 24)'"))
                                     .toBool(),
                                 20000);
        const QJsonObject widths =
            QJsonDocument::fromJson(
                evaluate(QStringLiteral("JSON.stringify({scroll: document.documentElement.scrollWidth, "
                                        "client: document.documentElement.clientWidth, "
                                        "inner: window.innerWidth})"))
                    .toString()
                    .toUtf8())
                .object();
        const int scroll = widths.value(u"scroll").toInt(-1);
        const int client = widths.value(u"client").toInt(-1);
        QVERIFY2(client > 0 && client <= kWidth, qPrintable(QJsonDocument(widths).toJson(QJsonDocument::Compact)));
        QVERIFY2(scroll <= client, qPrintable(QStringLiteral("%1 is %2 px wide in a %3 px window; the widest: %4")
                                                  .arg(path)
                                                  .arg(scroll)
                                                  .arg(client)
                                                  .arg(widest_element())));

        const QString folder = qEnvironmentVariable("DK_SITE_SCREENSHOTS");
        if (!folder.isEmpty() && !shot.isEmpty()) {
            const QByteArray png = QByteArray::fromBase64(
                result_of(browser_->call(QStringLiteral("Page.captureScreenshot"),
                                         {{QStringLiteral("format"), QStringLiteral("png")}}, session_))
                    .value(u"data")
                    .toString()
                    .toLatin1());
            QVERIFY(!png.isEmpty());
            QDir().mkpath(folder);
            QFile file(folder + u'/' + shot + QStringLiteral(".png"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(png);
        }
    }

    void wide_tables_scroll_in_their_own_box()
    {
        open(harness_->server.site()->url(u"/help"));
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(QStringLiteral("document.readyState === 'complete'")).toBool(), 20000);
        // The list of the 157 bets is wider than a phone; it scrolls in its
        // box, and the page around it does not.
        const QJsonObject box =
            QJsonDocument::fromJson(evaluate(QStringLiteral("(() => { const t = document.getElementById('bet-list'); "
                                                            "const box = t.parentElement; return JSON.stringify({"
                                                            "overflow: getComputedStyle(box).overflowX, "
                                                            "box: box.clientWidth, table: t.scrollWidth}); })()"))
                                        .toString()
                                        .toUtf8())
                .object();
        QCOMPARE(box.value(u"overflow").toString(), QStringLiteral("auto"));
        QVERIFY(box.value(u"box").toInt() <= kWidth);
    }

private:
    void open(const QString &url)
    {
        browser_->forget_events();
        const QJsonObject answer =
            browser_->call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, session_);
        QVERIFY2(!answer.contains(u"error"), qPrintable(QJsonDocument(answer).toJson()));
        QVERIFY2(browser_->wait_for_event(QStringLiteral("Page.loadEventFired"), session_), qPrintable(url));
    }

    QVariant evaluate(const QString &expression)
    {
        const QJsonObject answer = browser_->call(
            QStringLiteral("Runtime.evaluate"),
            {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}}, session_);
        return result_of(answer).value(u"result").toObject().value(u"value").toVariant();
    }

    // For the failure message: the element that sticks out furthest.
    QString widest_element()
    {
        return evaluate(QStringLiteral("(() => { let best = null, right = 0; "
                                       "for (const e of document.body.querySelectorAll('*')) { "
                                       "const r = e.getBoundingClientRect().right; "
                                       "if (r > right) { right = r; best = e; } } "
                                       "return best ? best.tagName + (best.id ? '#' + best.id : '') + "
                                       "(best.className ? '.' + best.className : '') + ' to ' + Math.round(right) "
                                       "+ ' px' : 'none'; })()"))
            .toString();
    }

    std::unique_ptr<Harness> harness_;
    std::unique_ptr<Browser> browser_;
    QString session_;
};

QTEST_GUILESS_MAIN(TestSiteNarrow)
#include "test_site_narrow.moc"
