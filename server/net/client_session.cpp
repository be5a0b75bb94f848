#include "server/net/client_session.h"

#include "server/net/wire_line.h"

#include <QTcpSocket>
#include <QTimer>

namespace dk::srv {
namespace {

// The socket's own buffer is topped up to this; the rest waits in the
// session's queue, where a broadcast is one shared array for everybody.
constexpr qint64 kSocketBufferMark = 16 * 1024;
// What the socket reads ahead of the requests being handled.
constexpr qint64 kReadBufferSize = 64 * 1024;

} // namespace

ClientSession::ClientSession(QTcpSocket *socket, quint64 id, qsizetype max_line, SendLimits limits, QObject *parent)
    : QObject(parent)
    , socket_(socket)
    , id_(id)
    , max_line_(max_line)
    , limits_(limits)
    , reader_(max_line + 2, LineReader::LineEnd::Lf)
{
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(kReadBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, &ClientSession::on_ready_read);
    connect(socket, &QTcpSocket::bytesWritten, this, &ClientSession::pump);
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
    if (reader_.buffered() == 0)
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

qint64 ClientSession::backlog() const
{
    return queued_bytes_ + (socket_ ? socket_->bytesToWrite() : 0);
}

void ClientSession::send(const WireLine &line)
{
    send_bytes(line.bytes());
}

void ClientSession::send_bytes(const QByteArray &bytes)
{
    enqueue(bytes, false);
}

void ClientSession::send_shared(const QByteArray &bytes)
{
    enqueue(bytes, true);
}

void ClientSession::enqueue(const QByteArray &bytes, bool shared)
{
    if (!is_open())
        return;
    // A client that stops reading must not make the server hold its every
    // broadcast: past the backlog it is cut off like a lost connection.
    if (backlog() + bytes.size() > limits_.max_backlog) {
        qWarning("session %s: send backlog over %lld bytes, closing", qPrintable(peer()), qint64(limits_.max_backlog));
        close();
        return;
    }
    queue_.push_back({bytes, shared});
    queued_bytes_ += bytes.size();
    if (!shared)
        private_bytes_ += bytes.size();
    pump();
}

void ClientSession::pump()
{
    if (!socket_)
        return;
    const bool answers_were_waiting = answers_waiting();
    while (!queue_.empty() && socket_->bytesToWrite() < kSocketBufferMark) {
        const Chunk &c = queue_.front();
        // The socket keeps a reference to a large array rather than a copy.
        socket_->write(c.bytes);
        queued_bytes_ -= c.bytes.size();
        if (!c.shared)
            private_bytes_ -= c.bytes.size();
        queue_.pop_front();
    }
    // The requests that waited for the answers to leave are read again.
    if (answers_were_waiting && !answers_waiting())
        handle_lines();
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
    const int handled = handle_lines();
    follow_partial_line(handled > 0);
}

int ClientSession::handle_lines()
{
    // A fair share of the turn: a connection that sent many requests at once
    // has the rest handled on later turns, after everybody else's. While its
    // own answers wait in bulk, its requests wait too, unread: the socket
    // reads no more than its buffer holds, and the client is held back.
    QByteArrayView raw;
    qsizetype dropped = 0;
    int handled = 0;
    while (socket_ && !closed_emitted_ && !answers_waiting()) {
        if (!reader_.has_line()) {
            const qsizetype before = reader_.buffered();
            if (socket_->bytesAvailable() <= 0)
                return handled;
            reader_.read_from(*socket_);
            if (reader_.buffered() == before)
                return handled; // nothing came after all
            continue;
        }
        if (handled == limits_.lines_per_turn) {
            if (!turn_scheduled_) {
                turn_scheduled_ = true;
                QTimer::singleShot(0, this, [this] {
                    turn_scheduled_ = false;
                    handle_lines();
                });
            }
            return handled;
        }
        ++handled;
        if (reader_.take(&raw, &dropped) == LineReader::Taken::Dropped) {
            Q_EMIT bad_line(this, QStringLiteral("line of %1 bytes is too long").arg(dropped));
            continue;
        }
        QByteArray line = raw.chopped(1).toByteArray(); // the LF
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > max_line_)
            Q_EMIT bad_line(this, QStringLiteral("line of %1 bytes is too long").arg(line.size()));
        else if (!line.isEmpty())
            Q_EMIT line_received(this, line);
    }
    return handled;
}

void ClientSession::on_disconnected()
{
    if (closed_emitted_)
        return;
    closed_emitted_ = true;
    if (line_timer_)
        line_timer_->stop();
    queue_.clear();
    queued_bytes_ = private_bytes_ = 0;
    // The server learns of it from the event loop, never in the middle of a
    // broadcast that is still walking the list of sessions.
    QTimer::singleShot(0, this, [this] { Q_EMIT closed(this); });
}

} // namespace dk::srv
