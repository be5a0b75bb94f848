#include "server/web/operator_site.h"

#include "core/upgrade/version_info.h"
#include "server/game_server.h"
#include "server/web/help_page.h"
#include "server/web/site_html.h"
#include "server/web/status_page.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace dk::srv {
namespace {

using Status = QHttpServerResponse::StatusCode;
constexpr int kCardTokens[] = {25, 50, 100, 300};

QHttpServerResponse html_response(const QString &page, Status status = Status::Ok)
{
    QHttpServerResponse r(QByteArrayLiteral("text/html; charset=utf-8"), page.toUtf8(), status);
    // Pages show the moment (a status, a fresh card): never from a cache.
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return r;
}

QHttpServerResponse json_response(const QJsonObject &object)
{
    QHttpServerResponse r(QByteArrayLiteral("application/json"), QJsonDocument(object).toJson());
    r.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return r;
}

QHttpServerResponse not_found()
{
    return html_response(site_page(u"Not found", QStringLiteral("<p>There is no such page here.</p>\n")),
                         Status::NotFound);
}

bool wants_json(const QHttpServerRequest &request)
{
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("accept", Qt::CaseInsensitive) == 0 && value.contains("application/json"))
            return true;
    }
    return false;
}

QString card_page(int tokens, const QString &payment_id)
{
    const QString body = QStringLiteral("<h2>Top-Up Card - $%1</h2>\n<p>%1 Tokens</p>\n"
                                        "<p>Your Payment ID:</p>\n"
                                        "<p><input class=\"code\" id=\"payment_id\" readonly value=\"%2\" "
                                        "aria-label=\"Payment ID\" onfocus=\"this.select()\"> "
                                        "<button onclick=\"navigator.clipboard.writeText('%2')\">Copy</button></p>\n"
                                        "<p>Enter it in the game's Cashier, \"Account Balances\", \"Deposit Funds\". "
                                        "Each card pays once.</p>\n")
                             .arg(tokens)
                             .arg(payment_id);
    return site_page(QStringLiteral("Top-Up Card - $%1").arg(tokens), body);
}

} // namespace

OperatorSite::OperatorSite(GameServer &server, QObject *parent)
    : QObject(parent)
    , server_(server)
    , http_(std::make_unique<QHttpServer>())
{
    add_routes();
}

OperatorSite::~OperatorSite() = default;

bool OperatorSite::listen(const QHostAddress &host, quint16 port, QString *error)
{
    port_ = http_->listen(host, port);
    if (port_ == 0) {
        if (error)
            *error = QStringLiteral("cannot serve the web site on %1:%2").arg(host.toString()).arg(port);
        return false;
    }
    if (host == QHostAddress::Any || host == QHostAddress::AnyIPv4 || host == QHostAddress::AnyIPv6)
        host_text_ = QHostInfo::localHostName();
    else if (host.protocol() == QAbstractSocket::IPv6Protocol)
        host_text_ = u'[' + host.toString() + u']';
    else
        host_text_ = host.toString();
    return true;
}

QString OperatorSite::url(QStringView path) const
{
    return QStringLiteral("http://%1:%2%3").arg(host_text_).arg(port_).arg(path);
}

QStringList OperatorSite::card_urls() const
{
    QStringList urls;
    for (int tokens : kCardTokens)
        urls << url(QStringLiteral("/shop/card/%1").arg(tokens));
    return urls;
}

std::optional<ProgramOffer> OperatorSite::offer()
{
    const ServerOptions &o = server_.options();
    const QFileInfo info(o.offer_program);
    if (o.offer_program.isEmpty() || !info.isFile())
        return std::nullopt;
    if (info.lastModified() != offer_modified_ || info.size() != offer_bytes_) {
        QFile file(o.offer_program);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return std::nullopt;
        offer_.size = file.size();
        offer_.sha256 = QString::fromLatin1(hash.result().toHex());
        offer_modified_ = info.lastModified();
        offer_bytes_ = info.size();
    }
    offer_.version = o.offer_version > 0 ? o.offer_version : program_version();
    return offer_;
}

void OperatorSite::add_routes()
{
    using Method = QHttpServerRequest::Method;
    http_->route(QStringLiteral("/"), Method::Get, [] {
        QHttpServerResponse r(Status::Found);
        r.addHeader(QByteArrayLiteral("Location"), QByteArrayLiteral("/help"));
        return r;
    });
    http_->route(QStringLiteral("/help"), Method::Get, [this] { return html_response(help_page(server_.options())); });
    http_->route(QStringLiteral("/server-status"), Method::Get, [this](const QHttpServerRequest &request) {
        const QJsonObject status = server_status(server_);
        return wants_json(request) ? json_response(status) : html_response(status_page(status));
    });
    http_->route(QStringLiteral("/shop/card/<arg>"), Method::Get, [this](int tokens) {
        if (std::find(std::begin(kCardTokens), std::end(kCardTokens), tokens) == std::end(kCardTokens))
            return not_found();
        const QString payment_id = server_.issue_card(tokens);
        if (payment_id.isEmpty()) {
            return html_response(site_page(u"Shop", QStringLiteral("<p>No card could be issued; please try "
                                                                   "again later.</p>\n")),
                                 Status::ServiceUnavailable);
        }
        return html_response(card_page(tokens, payment_id));
    });
    http_->route(QStringLiteral("/version.json"), Method::Get, [this] {
        const auto o = offer();
        if (!o)
            return not_found();
        return json_response(QJsonObject{
            {QStringLiteral("version"), o->version},
            {QStringLiteral("version_text"), version_text(o->version)},
            {QStringLiteral("url"), url(u"/download/dk-roulette")},
            {QStringLiteral("size"), o->size},
            {QStringLiteral("sha256"), o->sha256},
            {QStringLiteral("page"), url(u"/download")},
        });
    });
    http_->route(QStringLiteral("/download"), Method::Get, [this] {
        const auto o = offer();
        const QString body =
            o ? QStringLiteral("<p><a href=\"/download/dk-roulette\">dk-roulette</a>, Version: %1, %2 bytes.</p>\n"
                               "<p>SHA-256: <code>%3</code></p>\n")
                    .arg(version_text(o->version))
                    .arg(o->size)
                    .arg(o->sha256)
              : QStringLiteral("<p>No program is offered for download here.</p>\n");
        return html_response(site_page(u"Download", body));
    });
    http_->route(QStringLiteral("/download/dk-roulette"), Method::Get,
                 [this](const QHttpServerRequest &, QHttpServerResponder &&responder) {
                     auto *file = new QFile(server_.options().offer_program);
                     if (server_.options().offer_program.isEmpty() || !file->open(QIODevice::ReadOnly)) {
                         delete file;
                         responder.write(QHttpServerResponder::StatusCode::NotFound);
                         return;
                     }
                     // The responder streams the file and deletes it when done.
                     responder.write(file, QByteArrayLiteral("application/octet-stream"));
                 });
    http_->setMissingHandler(
        [](const QHttpServerRequest &, QHttpServerResponder &&responder) { not_found().write(std::move(responder)); });
}

} // namespace dk::srv
