#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QHttpServer;

namespace dk::srv {

class GameServer;

// The program a client may upgrade to, as /version.json describes it.
struct ProgramOffer {
    int version = 0;
    qint64 size = 0;
    QString sha256; // lower-case hexadecimal
};

// The operator's web site: the rules (/help), the server's status
// (/server-status, HTML or JSON), the top-up card shop (/shop/card/N) and
// the client's upgrade (/version.json, /download). It answers on its own
// port beside the game server and reads the game server's state.
class OperatorSite : public QObject {
    Q_OBJECT
public:
    explicit OperatorSite(GameServer &server, QObject *parent = nullptr);
    ~OperatorSite() override;

    bool listen(const QHostAddress &host, quint16 port, QString *error);
    quint16 port() const { return port_; }
    // "http://HOST:PORT" followed by path.
    QString url(QStringView path) const;
    // The shop's pages of the 25, 50, 100 and 300 token cards.
    QStringList card_urls() const;

    // The offered program's size and digest, read again whenever the file
    // changes; nullopt when no program is offered or it cannot be read.
    std::optional<ProgramOffer> offer();

private:
    void add_routes();

    GameServer &server_;
    std::unique_ptr<QHttpServer> http_;
    QString host_text_;
    quint16 port_ = 0;
    ProgramOffer offer_;
    QDateTime offer_modified_;
    qint64 offer_bytes_ = -1;
};

} // namespace dk::srv
