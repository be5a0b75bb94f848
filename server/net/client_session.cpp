#include "server/net/client_session.h"

#include "server/net/receive.h"
#include "server/net/wire_line.h"

#include <QTimer>
#include <QTimerEvent>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace dk::srv {
namespace {

// Chunks handed to the system in one call.
constexpr int kWriteVector = 64;

void peer_of(int descriptor, QHostAddress *host, quint16 *port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    *host = QHostAddress(reinterpret_cast<const sockaddr *>(&address));
    if (address.ss_family == AF_INET6) {
        *port = ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
        // A dual-stack listener sees IPv4 peers as mapped addresses: the
        // per-address limits must count them as the same peer.
        bool v4 = false;
        const quint32 ip4 = host->toIPv4Address(&v4);
        if (v4)
            *host = QHostAddress(ip4);
    } else if (address.ss_family == AF_INET) {
        *port = ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    }
}

} // namespace

ClientSession::ClientSession(qintptr descriptor, Readiness &readiness, quint64 id, qsizetype max_line,
                             SendLimits limits, QObject *parent)
    : QObject(parent)
    , descriptor_(int(descriptor))
    , readiness_(readiness)
    , id_(id)
    , max_line_(max_line)
    , limits_(limits)
    , reader_(max_line + 2, LineReader::LineEnd::Lf)
{
    ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    peer_of(descriptor_, &peer_host_, &peer_port_);
    if (!readiness_.watch(descriptor_, this)) {
        qWarning("session %s: cannot watch its descriptor, closing", qPrintable(peer()));
        on_disconnected();
    }
}

ClientSession::~ClientSession()
{
    release_descriptor();
}

void ClientSession::release_descriptor()
{
    if (descriptor_ < 0)
        return;
    readiness_.forget(descriptor_);
    ::close(descriptor_);
    descriptor_ = -1;
}

void ClientSession::set_line_timeout(int ms)
{
    line_timeout_ms_ = qMax(ms, 0);
    if (line_timeout_ms_ == 0)
        line_timer_.stop();
}

void ClientSession::set_login_timeout(int ms)
{
    login_timeout_ms_ = qMax(ms, 0);
    if (login_timeout_ms_ == 0)
        login_timer_.stop();
    follow_login();
}

void ClientSession::follow_login()
{
    if (login_timeout_ms_ == 0 || !is_open())
        return;
    if (logged_in())
        login_timer_.stop();
    else
        login_timer_.start(login_timeout_ms_, this);
}

void ClientSession::complain(Complaint kind, const QString &text)
{
    if (!complaints_)
        complaints_ = new ComplaintLog(peer(), complaint_period_ms_, this);
    complaints_->complain(kind, text);
}

void ClientSession::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == line_timer_.timerId()) {
        line_timer_.stop();
        Q_EMIT bad_line(this, QStringLiteral("line left incomplete for %1 ms, closing").arg(line_timeout_ms_));
        close();
    } else if (event->timerId() == login_timer_.timerId()) {
        login_timer_.stop();
        // A login that completed since the last request stopped nothing.
        if (logged_in())
            return;
        if (answer_owed_ && answer_owed_()) {
            login_timer_.start(login_timeout_ms_, this);
            return;
        }
        complain(Complaint::Refusal,
                 QStringLiteral("no login and no request for %1 ms, closing").arg(login_timeout_ms_));
        close();
    } else {
        QObject::timerEvent(event);
    }
}

void ClientSession::follow_partial_line(bool completed_a_line)
{
    if (line_timeout_ms_ == 0)
        return;
    // The clock runs only while the bytes of an unended line wait for the
    // rest, and from the first byte of that line: more bytes of it do not
    // wind the clock back. Whole lines that wait for their turn (a burst
    // handled over several turns, or held back while answers wait) are the
    // server's to handle and never start it.
    if (reader_.buffered() == 0 || reader_.has_line())
        line_timer_.stop();
    else if (completed_a_line || !line_timer_.isActive())
        line_timer_.start(line_timeout_ms_, this);
}

QString ClientSession::peer() const
{
    if (peer_host_.isNull())
        return QStringLiteral("#%1").arg(id_);
    return QStringLiteral("#%1 %2:%3").arg(id_).arg(peer_host_.toString()).arg(peer_port_);
}

QHostAddress ClientSession::peer_host() const
{
    return peer_host_;
}

bool ClientSession::is_open() const
{
    return descriptor_ >= 0 && !closed_emitted_;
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
    // Written at the end of this turn of the loop, together with whatever
    // else the turn queues: one call to the system per connection and turn,
    // however many lines it sends (flush() writes at once).
    readiness_.write_soon(descriptor_);
}

void ClientSession::pump()
{
    if (!is_open())
        return;
    const bool answers_were_waiting = answers_waiting();
    while (!queue_.empty()) {
        // Every queued chunk in one call, as far as the system takes them.
        std::array<iovec, kWriteVector> parts;
        int count = 0;
        qint64 offered = 0;
        for (auto it = queue_.begin(); it != queue_.end() && count < kWriteVector; ++it, ++count) {
            const qint64 skip = count == 0 ? front_sent_ : 0;
            parts[count].iov_base = const_cast<char *>(it->bytes.constData() + skip);
            parts[count].iov_len = std::size_t(it->bytes.size() - skip);
            offered += it->bytes.size() - skip;
        }
        msghdr message{};
        message.msg_iov = parts.data();
        message.msg_iovlen = std::size_t(count);
        const ssize_t sent = ::sendmsg(descriptor_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            on_disconnected(); // reset by the peer, or gone
            return;
        }
        drop_sent(sent);
        if (sent < offered)
            break; // the system is full for now
    }
    // Writable again later: the rest goes then.
    readiness_.set_interest(descriptor_, reading_, !queue_.empty());
    // The requests that waited for the answers to leave are read again.
    if (answers_were_waiting && !answers_waiting())
        handle_lines();
}

void ClientSession::drop_sent(qint64 sent)
{
    while (sent > 0) {
        Chunk &front = queue_.front();
        const qint64 rest = front.bytes.size() - front_sent_;
        if (sent < rest) {
            front_sent_ += sent;
            return;
        }
        sent -= rest;
        queued_bytes_ -= front.bytes.size();
        if (!front.shared)
            private_bytes_ -= front.bytes.size();
        front_sent_ = 0;
        queue_.pop_front();
    }
}

void ClientSession::flush()
{
    if (!queue_.empty())
        pump();
}

void ClientSession::close()
{
    if (is_open())
        on_disconnected();
}

void ClientSession::on_readable()
{
    if (is_open())
        handle_lines();
}

void ClientSession::set_reading(bool on)
{
    reading_ = on;
    readiness_.set_interest(descriptor_, reading_, !queue_.empty());
}

int ClientSession::handle_lines()
{
    const int handled = read_lines();
    if (is_open())
        follow_partial_line(handled > 0);
    return handled;
}

int ClientSession::read_lines()
{
    // A fair share of the turn: a connection that sent many requests at once
    // has the rest handled on later turns, after everybody else's. While its
    // own answers wait in bulk, its requests wait too, unread, and the
    // client is held back.
    QByteArrayView raw;
    qsizetype dropped = 0;
    int handled = 0;
    bool peer_gone = false;
    while (is_open()) {
        if (!reader_.has_line()) {
            if (peer_gone) {
                on_disconnected();
                return handled;
            }
            // Lines are read only as the requests before them are handled:
            // a client that sends in bulk is held back by TCP rather than by
            // the server's memory.
            switch (receive_into(descriptor_, reader_)) {
            case Received::Some:
                continue;
            case Received::Nothing:
                reader_.compact();
                set_reading(true);
                return handled;
            case Received::Closed:
                // The lines that came before the end are still handled.
                peer_gone = true;
                continue;
            }
        }
        if (!peer_gone && answers_waiting()) {
            set_reading(false); // pump() reads again
            return handled;
        }
        if (!peer_gone && handled == limits_.lines_per_turn) {
            set_reading(false);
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
    line_timer_.stop();
    login_timer_.stop();
    release_descriptor();
    queue_.clear();
    queued_bytes_ = private_bytes_ = front_sent_ = 0;
    reader_.clear();
    // The server learns of it from the event loop, never in the middle of a
    // broadcast that is still walking the list of sessions.
    QTimer::singleShot(0, this, [this] { Q_EMIT closed(this); });
}

} // namespace dk::srv
