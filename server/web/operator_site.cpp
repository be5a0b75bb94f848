/*
 * Serves the operator's web site from the game server's thread. listen() reads an optional sale
 * token, picks optional TLS and limits from the server's options, and starts an HttpFront whose
 * handler runs on the front's thread. That handler only queues the request onto this object's
 * thread, where answer() builds an HttpAnswer from the game's state and the Reply carries it back.
 * answer() routes card pages and card sales under /shop/card/ and a fixed set of read-only pages;
 * the help page and the version statement are cached here. url() and card_urls() depend on the
 * port and host text that a successful listen() stores.
 */
#include "server/web/operator_site.h"

#include "core/upgrade/version_info.h"
#include "server/game_server.h"
#include "server/private_files.h"
#include "server/server_log.h"
#include "server/web/help_page.h"
#include "server/web/shop_pages.h"
#include "server/web/site_html.h"
#include "server/web/status_page.h"

#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <sys/stat.h>

namespace dk::srv {
namespace {

// The signed version statement is small; a bigger file is not one.
constexpr qint64 kMaxStatementBytes = 64 * 1024;
// The largest token file read_private_file is asked to accept.
constexpr qsizetype kMaxTokenBytes = 4096;
// Shorter tokens could be guessed over the network.
constexpr qsizetype kShortestToken = 16;
// The Allow value for pages that only read; answer() treats HEAD like GET.
const char *const kReadMethods = "GET, HEAD";

// Every answer built here carries Cache-Control: no-store; the stylesheet is built without it so
// that it can be cached.
HttpAnswer answer_with(int status, const char *type, QByteArray body)
{
    HttpAnswer a;
    a.status = status;
    a.content_type = type;
    a.body = body.toStdString();
    // Pages show the moment (a status, a fresh card): never from a cache.
    a.headers.emplace_back("Cache-Control", "no-store");
    return a;
}

HttpAnswer html_answer(const QString &page, int status = 200)
{
    return answer_with(status, "text/html; charset=utf-8", page.toUtf8());
}

HttpAnswer json_answer(const QJsonObject &object, int status = 200)
{
    return answer_with(status, "application/json", QJsonDocument(object).toJson());
}

HttpAnswer message(int status, QStringView title, const QString &text)
{
    // The text goes through html() before it is wrapped in a paragraph of site_page().
    return html_answer(site_page(title, QStringLiteral("<p>%1</p>\n").arg(html(text))), status);
}

HttpAnswer not_found()
{
    return message(404, u"Not found", QStringLiteral("There is no such page here."));
}

HttpAnswer not_allowed(const char *methods)
{
    HttpAnswer a = message(405, u"Not allowed", QStringLiteral("This page does not take that method."));
    // A 405 names the methods the page does take.
    a.headers.emplace_back("Allow", methods);
    return a;
}

bool wants_json(const HttpRequest &request)
{
    // A plain substring test on Accept: any value containing application/json counts, whatever its
    // quality value.
    return QByteArray::fromStdString(request.accept).contains("application/json");
}

// The path of an origin-form target, without its query; empty when the
// target is not one.
QString path_of(const std::string &target)
{
    // Absolute-form targets, "*" and empty targets all give an empty path, which answer() answers
    // with 400.
    if (target.empty() || target.front() != '/')
        return {};
    // The path ends at the first '?' or '#', so "/help?x=1" gives "/help"; percent-escapes stay
    // undecoded, so "/h%65lp" matches no page.
    const auto end = std::find_if(target.begin(), target.end(), [](char c) { return c == '?' || c == '#'; });
    return QString::fromUtf8(target.data(), end - target.begin());
}

// "/shop/card/25" → 25; 0 for anything else below "/shop/card/".
int card_of(QStringView path)
{
    // 11 is the length of "/shop/card/", so "/shop/card/25" leaves "25".
    const QStringView number = path.mid(11);
    // At most six digits keeps toInt() far from overflow; signs, spaces and non-ASCII digits,
    // which QChar::isDigit accepts, all give 0.
    if (number.isEmpty() || number.size() > 6 ||
        !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return 0;
    // Leading zeros pass: "/shop/card/007" gives 7.
    return number.toInt();
}

} // namespace

OperatorSite::OperatorSite(GameServer &server, QObject *parent)
    : QObject(parent)
    , server_(server)
{
    // elapsed() in sell_card counts from here, the time base of sales_.take() and wait_seconds().
    clock_.start();
}

OperatorSite::~OperatorSite()
{
    // First the front's thread: once it is joined, no request can be posted
    // here, and what is still queued for this object dies with it unrun.
    front_.reset();
}

bool OperatorSite::listen(const QHostAddress &host, quint16 port, QString *error)
{
    const ServerOptions &o = server_.options();
    if (!o.web_token_file.isEmpty()) {
        QString why;
        // Every token failure returns before any front exists, with error set.
        const auto token = read_private_file(o.web_token_file, kMaxTokenBytes, &why);
        if (!token) {
            *error = QStringLiteral("--web-token-file: %1").arg(why);
            return false;
        }
        // The length is taken after trimming, so a newline at the end of the file neither counts
        // toward the 16 characters nor becomes part of the token.
        if (token->trimmed().size() < kShortestToken) {
            *error = QStringLiteral("--web-token-file: the token must be at least %1 characters").arg(kShortestToken);
            return false;
        }
        sales_ = CardSales(token->trimmed(), o.web_cards_per_minute);
    }
    std::optional<HttpTls> tls;
    if (!o.web_certificate_file.isEmpty()) {
        // The paths go to the front as std::string in the file system's encoding.
        tls = HttpTls{QFile::encodeName(o.web_certificate_file).toStdString(),
                      QFile::encodeName(o.web_key_file).toStdString()};
        const QFileInfo key(o.web_key_file);
        // Only a warning: the site still starts with the readable key.
        if (key.exists() && (key.permissions() & QFileDevice::ReadOther))
            qCWarning(lc_server, "web: the TLS key %s may be read by every user of this machine",
                      qPrintable(o.web_key_file));
    }

    HttpLimits limits;
    limits.request_timeout = std::chrono::milliseconds(o.web_request_timeout_ms);
    // The idle wait never exceeds the request timeout: 3000 ms gives an idle timeout of 3000,
    // while 20000 leaves the default 5000.
    limits.idle_timeout = std::min(limits.idle_timeout, limits.request_timeout);
    limits.max_connections = o.web_max_connections;
    limits.max_per_address = o.web_max_per_address;
    front_ = std::make_unique<HttpFront>(
        limits,
        [this](HttpRequest request, HttpFront::Reply reply) {
            // On the front's thread: the page is built on ours, which owns
            // the game's state, and the reply travels back by itself.
            QMetaObject::invokeMethod(
                this, [this, request = std::move(request), reply = std::move(reply)] { reply(answer(request)); },
                Qt::QueuedConnection);
        },
        [](const std::string &line) { qCWarning(lc_server, "%s", line.c_str()); });

    // QHostAddress::Any becomes "::" with both protocols, one socket for IPv4 and IPv6 clients;
    // the other wildcards keep their own text.
    const bool any = host == QHostAddress::Any;
    std::string why;
    if (!front_->listen(any ? std::string("::") : host.toString().toStdString(), any, port, tls ? &*tls : nullptr,
                        &why)) {
        // The failed front is dropped, so no thread is left behind.
        front_.reset();
        *error = QStringLiteral("cannot serve the web site on %1:%2: %3")
                     .arg(host.toString())
                     .arg(port)
                     .arg(QString::fromStdString(why));
        return false;
    }
    port_ = front_->port();
    tls_ = tls.has_value();
    // A wildcard address is no name a browser can reach, so links use the machine's host name; an
    // IPv6 literal gets brackets, such as "[::1]".
    if (any || host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6)
        host_text_ = QHostInfo::localHostName();
    else if (host.protocol() == QAbstractSocket::IPv6Protocol)
        host_text_ = u'[' + host.toString() + u']';
    else
        host_text_ = host.toString();
    return true;
}

QString OperatorSite::url(QStringView path) const
{
    return QStringLiteral("%1://%2:%3%4").arg(tls_ ? u"https" : u"http", host_text_).arg(port_).arg(path);
}

QStringList OperatorSite::card_urls() const
{
    QStringList urls;
    // One link per entry of kCardTokens, in its order.
    for (int tokens : kCardTokens)
        urls << url(QStringLiteral("/shop/card/%1").arg(tokens));
    return urls;
}

// Runs on this object's thread. Unknown paths get 404 before any method test, so only known pages
// answer 405.
HttpAnswer OperatorSite::answer(const HttpRequest &request)
{
    const QString path = path_of(request.target);
    if (path.isEmpty())
        return message(400, u"Bad request", QStringLiteral("This site only knows paths such as /help."));
    const bool reading = request.method == "GET" || request.method == "HEAD";

    if (path.startsWith(u"/shop/card/")) {
        const int tokens = card_of(path);
        // A 0 from card_of and a count that is_card rejects both give 404.
        if (!is_card(tokens))
            return not_found();
        if (reading)
            return html_answer(card_page(tokens));
        if (request.method == "POST")
            return sell_card(tokens, request);
        return not_allowed("GET, HEAD, POST");
    }

    // Built once, on the first call.
    static const QStringList pages{QStringLiteral("/"),
                                   QStringLiteral("/help"),
                                   QStringLiteral("/server-status"),
                                   QStringLiteral("/shop"),
                                   QStringLiteral("/version.json"),
                                   QStringLiteral("/download"),
                                   QStringLiteral("/download/dk-roulette"),
                                   QStringLiteral("/site.css")};
    if (!pages.contains(path))
        return not_found();
    if (!reading)
        return not_allowed(kReadMethods);

    if (path == u"/") {
        // The bare root redirects to the help page.
        HttpAnswer a = answer_with(302, "text/plain; charset=utf-8", "See /help\n");
        a.headers.emplace_back("Location", "/help");
        return a;
    }
    if (path == u"/help") {
        // The rules follow from options that never change while the server
        // runs: written once, so that a crowd reading them costs the game's
        // thread little.
        if (help_.isEmpty())
            help_ = help_page(server_.options());
        return html_answer(help_);
    }
    if (path == u"/server-status") {
        const QJsonObject status = server_status(server_);
        // The same status object goes out as JSON or as a page, according to Accept.
        return wants_json(request) ? json_answer(status) : html_answer(status_page(status));
    }
    if (path == u"/shop")
        return html_answer(shop_page());
    if (path == u"/version.json")
        return version_statement();
    if (path == u"/download")
        return download_page();
    if (path == u"/site.css") {
        HttpAnswer a;
        a.content_type = "text/css; charset=utf-8";
        a.body = site_stylesheet().toStdString();
        // Unlike answer_with pages, the stylesheet may be cached for an hour.
        a.headers.emplace_back("Cache-Control", "max-age=3600");
        return a;
    }
    // /download/dk-roulette: the front streams the file itself.
    const QString &program = server_.options().offer_program;
    // Checked on each request, so a program removed after start gives 404.
    if (program.isEmpty() || !QFileInfo(program).isFile())
        return not_found();
    HttpAnswer a;
    a.content_type = "application/octet-stream";
    // With file set, the body stays empty and the front streams the file.
    a.file = QFile::encodeName(program).toStdString();
    a.headers.emplace_back("Content-Disposition", "attachment; filename=\"dk-roulette\"");
    return a;
}

HttpAnswer OperatorSite::sell_card(int tokens, const HttpRequest &request)
{
    // Closed sales and a wrong token give the same 403 text, so a caller cannot tell them apart.
    if (!sales_.open()) {
        refused_sale(request, "selling over the web is off");
        return message(403, u"Not sold here",
                       QStringLiteral("Top-up cards are sold by the operator, not on this site."));
    }
    if (!sales_.authorised(QByteArray::fromStdString(request.authorization))) {
        refused_sale(request, "no operator's token, or a wrong one");
        return message(403, u"Not sold here",
                       QStringLiteral("Top-up cards are sold by the operator, not on this site."));
    }
    const qint64 now = clock_.elapsed();
    // take() uses up one of this minute's cards before issuing, so a failed issue still counts
    // against the minute.
    if (!sales_.take(now)) {
        refused_sale(request, "the cards of this minute are sold");
        HttpAnswer a =
            message(429, u"Too many cards", QStringLiteral("This minute's cards are sold; try again in a minute."));
        // Retry-After is at least one second, even when wait_seconds() gives 0 or less.
        a.headers.emplace_back("Retry-After", std::to_string(std::max(1, sales_.wait_seconds(now))));
        return a;
    }
    const QString id =
        server_.issue_card(tokens, QStringLiteral("%1 over the web").arg(QString::fromStdString(request.peer)));
    // An empty id means that no card was issued.
    if (id.isEmpty())
        return message(503, u"Shop", QStringLiteral("No card could be issued; please try again later."));
    if (wants_json(request))
        return json_answer({{QStringLiteral("tokens"), tokens}, {QStringLiteral("payment_id"), id}});
    return html_answer(card_sold_page(tokens, id));
}

void OperatorSite::refused_sale(const HttpRequest &request, const char *why)
{
    int held_back = 0;
    // Refusals are logged through a throttle; held_back counts the ones kept back since the last
    // report and is appended only when nonzero.
    if (refusals_log_.due(LogThrottle::Clock::now(), &held_back)) {
        qCWarning(lc_server, "web: a card for %s refused: %s%s", request.peer.c_str(), why,
                  held_back ? qPrintable(QStringLiteral(" (%1 more refusals since the last report)").arg(held_back))
                            : "");
    }
}

std::optional<QByteArray> OperatorSite::statement()
{
    const QString &path = server_.options().offer_statement;
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    int held_back = 0;
    // The size is checked before reading, so an oversized file is never loaded; the warning is
    // throttled like the refusals.
    if (info.size() > kMaxStatementBytes) {
        if (statement_log_.due(LogThrottle::Clock::now(), &held_back))
            qCWarning(lc_server, "web: %s is over %lld bytes: not a version statement, not served", qPrintable(path),
                      kMaxStatementBytes);
        return std::nullopt;
    }
    // The file is read again only when its modification time or size differs from those of the
    // cached copy.
    if (info.lastModified() != statement_modified_ || info.size() != statement_bytes_) {
        QFile file(path);
        // When the file cannot be opened, nothing is served, and the old copy stays cached.
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // One byte beyond the limit shows a file that grew since the size check: a file now of
        // 70000 bytes yields 65537 bytes and is refused.
        QByteArray bytes = file.read(kMaxStatementBytes + 1);
        if (bytes.size() > kMaxStatementBytes)
            return std::nullopt;
        statement_ = std::move(bytes);
        statement_modified_ = info.lastModified();
        statement_bytes_ = info.size();
    }
    return statement_;
}

HttpAnswer OperatorSite::version_statement()
{
    const auto bytes = statement();
    if (!bytes)
        return not_found();
    return answer_with(200, "application/json", *bytes);
}

HttpAnswer OperatorSite::download_page()
{
    const ServerOptions &o = server_.options();
    const QFileInfo program(o.offer_program);
    // Without a program, the page says so instead of answering 404.
    if (o.offer_program.isEmpty() || !program.isFile())
        return html_answer(site_page(u"Download", QStringLiteral("<p>No program is offered for download here.</p>\n")));
    QString body = QStringLiteral("<p><a href=\"/download/dk-roulette\">dk-roulette</a>, Version: %1, %2 bytes.</p>\n")
                       .arg(version_text(o.offer_version > 0 ? o.offer_version : program_version()))
                       .arg(program.size());
    // This may read the statement file again and refresh its cache.
    if (statement())
        body += QStringLiteral("<p>Its signed version statement: <a href=\"/version.json\">version.json</a>.</p>\n");
    return html_answer(site_page(u"Download", body));
}

} // namespace dk::srv
