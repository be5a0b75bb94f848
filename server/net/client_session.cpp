#include "server/net/client_session.h"

#include "server/net/wire_line.h"

#include <QTcpSocket>
#include <QTimer>

namespace dk::srv {

ClientSession::ClientSession(QTcpSocket *socket, quint64 id, qsizetype max_line, qint64 max_backlog, QObject *parent)
    : QObject(parent)
    , socket_(socket)
    , id_(id)
    , max_line_(max_line)
    , max_backlog_(max_backlog)
{
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &ClientSession::on_ready_read);
    connect(socket, &QTcpSocket::disconnected, this, &ClientSession::on_disconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (socket_ && socket_->state() != QAbstractSocket::ConnectedState)
            on_disconnected();
    });
}

ClientSession::~ClientSession() = default;

void ClientSession::set_line_timeout(int ms)
{
    if (ms <= 0) {
        delete line_timer_;
        line_timer_ = nullptr;
        return;
    }
    if (!line_timer_) {
        line_timer_ = new QTimer(this);
        line_timer_->setSingleShot(true);
        connect(line_timer_, &QTimer::timeout, this, [this] {
            Q_EMIT bad_line(this, QStringLiteral("line left incomplete for %1 ms, closing").arg(line_timer_->interval()));
            close();
        });
    }
    line_timer_->setInterval(ms);
}

void ClientSession::follow_partial_line(bool completed_a_line)
{
    if (!line_timer_)
        return;
    // The clock runs from the first byte of the line now incomplete: more
    // bytes of the same line do not wind it back.
    if (buffer_.isEmpty() && !discarding_)
        line_timer_->stop();
    else if (completed_a_line || !line_timer_->isActive())
        line_timer_->start();
}

QString ClientSession::peer() const
{
    if (!socket_)
        return QStringLiteral("#%1").arg(id_);
    return QStringLiteral("#%1 %2:%3").arg(id_).arg(socket_->peerAddress().toString()).arg(socket_->peerPort());
}

QHostAddress ClientSession::peer_host() const
{
    return socket_ ? socket_->peerAddress() : QHostAddress();
}

bool ClientSession::is_open() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState && !closed_emitted_;
}

void ClientSession::send(const WireLine &line)
{
    send_bytes(line.bytes());
}

void ClientSession::send_bytes(const QByteArray &bytes)
{
    if (!is_open())
        return;
    // A client that stops reading must not make the server hold its every
    // broadcast: past the backlog it is cut off like a lost connection.
    if (socket_->bytesToWrite() + bytes.size() > max_backlog_) {
        qWarning("session %s: send backlog over %lld bytes, closing", qPrintable(peer()), qint64(max_backlog_));
        close();
        return;
    }
    socket_->write(bytes);
}

void ClientSession::flush()
{
    if (is_open() && socket_->bytesToWrite() > 0)
        socket_->flush();
}

void ClientSession::close()
{
    if (!socket_ || closed_emitted_)
        return;
    socket_->abort();
    on_disconnected();
}

void ClientSession::on_ready_read()
{
    if (!socket_ || closed_emitted_)
        return;
    buffer_ += socket_->readAll();
    qsizetype start = 0;
    bool completed_a_line = false;
    while (true) {
        const qsizetype nl = buffer_.indexOf('\n', start);
        if (nl < 0)
            break;
        QByteArray line = buffer_.mid(start, nl - start);
        start = nl + 1;
        completed_a_line = true;
        if (discarding_) {
            discarding_ = false;
            continue;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > max_line_) {
            Q_EMIT bad_line(this, QStringLiteral("line of %1 bytes is too long").arg(line.size()));
            continue;
        }
        if (!line.isEmpty())
            Q_EMIT line_received(this, line);
        if (closed_emitted_)
            return;
    }
    buffer_.remove(0, start);
    if (buffer_.size() > max_line_) {
        Q_EMIT bad_line(this, QStringLiteral("line over %1 bytes is too long").arg(max_line_));
        buffer_.clear();
        discarding_ = true;
    }
    follow_partial_line(completed_a_line);
}

void ClientSession::on_disconnected()
{
    if (closed_emitted_)
        return;
    closed_emitted_ = true;
    if (line_timer_)
        line_timer_->stop();
    // The server learns of it from the event loop, never in the middle of a
    // broadcast that is still walking the list of sessions.
    QTimer::singleShot(0, this, [this] { Q_EMIT closed(this); });
}

} // namespace dk::srv
