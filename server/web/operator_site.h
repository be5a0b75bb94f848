#pragma once

#include "server/log_throttle.h"
#include "server/web/card_sales.h"
#include "server/web/http_front.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace dk::srv {

class GameServer;

// The operator's web site: the rules (/help), the server's status
// (/server-status, HTML or JSON), the top-up card shop (/shop, /shop/card/N;
// the operator's scripts sell cards with a POST and the operator's token),
// and the client's upgrade (/version.json, the signed version statement
// served as it is, and /download). It answers on its own port beside the
// game server.
//
// HttpFront reads and writes the connections on a thread of its own; each
// complete request comes here, to the game server's thread, whose state
// the pages read, and the answer goes back without either thread waiting
// for the other.
class OperatorSite : public QObject {
    Q_OBJECT
public:
    explicit OperatorSite(GameServer &server, QObject *parent = nullptr);
    // Stops the front's thread before anything it could call goes away.
    ~OperatorSite() override;

    // Reads the token and TLS files the options name, then serves.
    bool listen(const QHostAddress &host, quint16 port, QString *error);
    quint16 port() const { return port_; }
    bool tls() const { return tls_; }
    // "http://HOST:PORT" (https with TLS) followed by path.
    QString url(QStringView path) const;
    // The shop's pages of the 25, 50, 100 and 300 token cards.
    QStringList card_urls() const;

private:
    HttpAnswer answer(const HttpRequest &request);
    HttpAnswer sell_card(int tokens, const HttpRequest &request);
    HttpAnswer version_statement();
    HttpAnswer download_page();
    void refused_sale(const HttpRequest &request, const char *why);
    // The signed version statement's bytes, read again when the file
    // changes; nullopt when there is none.
    std::optional<QByteArray> statement();

    GameServer &server_;
    std::unique_ptr<HttpFront> front_;
    CardSales sales_;
    QElapsedTimer clock_;
    LogThrottle refusals_log_;
    LogThrottle statement_log_;
    QString help_;
    QString host_text_;
    quint16 port_ = 0;
    bool tls_ = false;
    QByteArray statement_;
    QDateTime statement_modified_;
    qint64 statement_bytes_ = -1;
};

} // namespace dk::srv
