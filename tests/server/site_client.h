#pragma once

// Clients of the operator's web site for tests: a browser's requests through
// Qt's network access, and raw connections for what no browser sends. Both
// wait with the event loop running, since the site builds its pages on the
// test's own thread.

#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace dk::srv::test {

struct Page {
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray header(const char *name) const { return headers.value(QByteArray(name).toLower()); }
};

inline Page fetch(const QString &url, const QByteArray &method = "GET", const QList<QByteArray> &fields = {},
                  const QByteArray &body = {}, const QSslConfiguration *tls = nullptr)
{
    QNetworkAccessManager net;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        request.setRawHeader(fields[i], fields[i + 1]);
    if (tls)
        request.setSslConfiguration(*tls);
    // Qt knows HEAD only by its own call: as a custom method it would wait
    // for a body.
    std::unique_ptr<QNetworkReply> reply(method == "HEAD" ? net.head(request)
                                                          : net.sendCustomRequest(request, method, body));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    if (!done.wait(5000))
        return {};
    Page page;
    page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        page.headers.insert(name.toLower(), value);
    page.body = reply->readAll();
    return page;
}

// One connection that sends whatever it is told and keeps what comes back.
class RawConnection {
public:
    explicit RawConnection(quint16 port)
    {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received += socket_.readAll(); });
        QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { closed = true; });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this] { closed = true; });
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

    bool connected()
    {
        return QTest::qWaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    void send(const QByteArray &bytes) { socket_.write(bytes); }
    // Waits for the site to close the connection.
    bool wait_closed(int ms)
    {
        return QTest::qWaitFor([this] { return closed; }, ms);
    }
    // Waits for a whole response head.
    bool wait_answer(int ms)
    {
        return QTest::qWaitFor([this] { return received.contains("\r\n\r\n"); }, ms);
    }
    // The status of the first response, 0 before one.
    int status() const
    {
        if (!received.startsWith("HTTP/1."))
            return 0;
        return received.mid(9, 3).toInt();
    }
    qint64 unsent() const { return socket_.bytesToWrite(); }

    QByteArray received;
    bool closed = false;

private:
    QTcpSocket socket_;
};

inline bool write_file(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return permissions == QFile::Permissions() || QFile::setPermissions(path, permissions);
}

inline constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace dk::srv::test
