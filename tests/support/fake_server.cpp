/*
 * Runs a loopback TCP server on a port the system picks, holding one client connection at a time.
 * A new connection replaces the old one and clears the read buffer. Incoming bytes are cut at CR
 * LF, and each line goes through decode_request. Lines that fail decoding go to bad_lines_. Good
 * lines are recorded in requests_, signalled, and answered by the first registered responder whose
 * command is a prefix. The wait functions poll with QTest::qWait, so socket events run on the
 * test's own thread while it waits.
 */
#include "fake_server.h"

#include "core/net/code_page.h"
#include "core/net/wire_codec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace dk::test {

FakeServer::FakeServer(QObject *parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
{
    // Port 0 asks the system for any free port, and port() reads back the one it chose.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &FakeServer::on_new_connection);
}

FakeServer::~FakeServer()
{
    // abort() closes at once, dropping any unsent bytes; client_ is a QPointer, so it is null if
    // the socket was already deleted.
    if (client_)
        client_->abort();
}

quint16 FakeServer::port() const
{
    return server_->serverPort();
}

bool FakeServer::has_client() const
{
    return client_ && client_->state() == QAbstractSocket::ConnectedState;
}

QStringList FakeServer::requests_starting_with(const QString &command) const
{
    QStringList out;
    for (const QString &r : requests_) {
        if (r.startsWith(command))
            out.append(r);
    }
    return out;
}

QString FakeServer::wait_for_request(const QString &command, int timeout_ms)
{
    // Counts matches already recorded so that only a later request counts: with two matching
    // requests stored, the third is returned as found.at(2).
    const qsizetype already = requests_starting_with(command).size();
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        const QStringList found = requests_starting_with(command);
        if (found.size() > already)
            return found.at(already);
        // Processing events here is what lets on_ready_read append new requests during the wait.
        QTest::qWait(5);
    }
    return {};
}

bool FakeServer::wait_for_client(int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while (!has_client() && !deadline.hasExpired())
        QTest::qWait(5);
    return has_client();
}

void FakeServer::respond(const QString &command, Responder responder)
{
    // Replacing keeps the responder's place in the list, and order matters because on_ready_read
    // uses the first prefix match: with "qz_a" registered before "qz_ab", a request "qz_ab…" is
    // answered by "qz_a".
    for (auto &r : responders_) {
        if (r.first == command) {
            r.second = std::move(responder);
            return;
        }
    }
    responders_.append({command, std::move(responder)});
}

void FakeServer::respond(const QString &command, const QStringList &lines)
{
    // The lines are captured by value, so every matching request gets the same answer.
    respond(command, [lines](const QString &) { return lines; });
}

void FakeServer::send_line(const QString &line)
{
    send_raw(to_wire(line) + "\r\n");
}

void FakeServer::send_lines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += to_wire(l) + "\r\n";
    send_raw(bytes);
}

void FakeServer::send_raw(const QByteArray &bytes)
{
    // With no connection the bytes are dropped silently.
    if (!client_)
        return;
    client_->write(bytes);
    client_->flush();
}

void FakeServer::drop_client()
{
    if (client_) {
        // Pushes out queued bytes before the close starts.
        client_->flush();
        client_->disconnectFromHost();
    }
}

void FakeServer::on_new_connection()
{
    // Takes every pending connection; only the last one remains client_.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        if (client_)
            client_->deleteLater();
        client_ = socket;
        // Cleared so that a partial line left by the previous client is not joined to the new
        // client's bytes.
        buffer_.clear();
        connect(socket, &QTcpSocket::readyRead, this, &FakeServer::on_ready_read);
    }
}

void FakeServer::on_ready_read()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    // Data still arriving from a replaced socket is ignored.
    if (!socket || socket != client_)
        return;
    buffer_.append(socket->readAll());
    for (;;) {
        // Example: a buffer of "A\r\nB" yields "A" now, while "B" waits for its CR LF in a later
        // read.
        const qsizetype end = buffer_.indexOf("\r\n");
        if (end < 0)
            break;
        const QByteArray wire = buffer_.left(end);
        buffer_.remove(0, end + 2);
        const DecodedRequest decoded = decode_request(wire);
        // An undecodable line is stored raw as Latin-1, is not recorded as a request and gets no
        // reply.
        if (!decoded.ok()) {
            bad_lines_.append(QString::fromLatin1(wire));
            continue;
        }
        const QString request = decoded.text();
        requests_.append(request);
        // The signal fires before any responder's reply is sent.
        Q_EMIT request_received(request);
        for (const auto &r : responders_) {
            if (request.startsWith(r.first)) {
                // The break makes sure each request is answered by at most one responder.
                send_lines(r.second(request));
                break;
            }
        }
    }
}

} // namespace dk::test
