#pragma once

#include "core/upgrade/version_info.h"
#include "core/upgrade/version_statement.h"

#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace dk::test {

// An operator's web site in the test process on a loopback port: answers
// each GET with the page put at its path (404 otherwise), one request per
// connection, and misbehaves on request.
class UpgradeSite {
public:
    struct Page {
        QByteArray body;
        bool send_length = true; // a Content-Length header
        qint64 declared_length = -1; // the header's value; -1: the body's size
        qint64 cut_after = -1;       // close the connection after this many bytes of body
        bool stall = false;          // after cut_after bytes, keep the connection open instead
    };

    UpgradeSite()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                sockets_.append(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { on_request(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void put(const QString &path, const Page &page) { pages_.insert(path, page); }
    void put(const QString &path, const QByteArray &body) { put(path, Page{body}); }
    QString url(QStringView path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    int requests(const QString &path) const { return requested_.count(path); }
    // Closes every connection still open (a stalled download ends).
    void drop_all()
    {
        for (const QPointer<QTcpSocket> &s : std::as_const(sockets_)) {
            if (s)
                s->abort();
        }
    }

private:
    void on_request(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
        buffers_.remove(socket);
        const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
        requested_.append(path);
        const auto it = pages_.constFind(path);
        if (words.value(0) != "GET" || it == pages_.cend()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const Page &page = *it;
        QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n";
        if (page.send_length)
            head += "Content-Length: " +
                    QByteArray::number(page.declared_length >= 0 ? page.declared_length : page.body.size()) + "\r\n";
        socket->write(head + "\r\n");
        socket->write(page.cut_after >= 0 ? page.body.left(page.cut_after) : page.body);
        if (!page.stall)
            socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QString, Page> pages_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QList<QPointer<QTcpSocket>> sockets_;
    QStringList requested_;
};

// The operator's side in tests: a key pair and the statements it signs.
struct TestOperator {
    KeyPair keys = make_key_pair();

    QList<QByteArray> trusted() const { return {keys.public_key}; }

    // A statement of the program bytes, issued an hour ago, valid for a day.
    VersionStatement statement(const QByteArray &program, int version, const QStringList &urls) const
    {
        VersionStatement s;
        s.version = version;
        s.version_text = version_text(version);
        s.size = program.size();
        s.sha256 = QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex();
        for (const QString &u : urls)
            s.urls.append(QUrl(u));
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        s.issued = now.addSecs(-3600);
        s.expires = now.addDays(1);
        return s;
    }

    QByteArray envelope(const QByteArray &statement) const
    {
        return envelope_bytes(statement, {{keys.public_key, sign_statement(statement, keys.secret_key)}});
    }
    QByteArray envelope(const VersionStatement &s) const { return envelope(statement_bytes(s)); }
};

} // namespace dk::test
