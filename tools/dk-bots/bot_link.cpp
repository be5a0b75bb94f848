/*
 * Drives one nonblocking TCP connection by hand through the shared readiness set. connect_to
 * resolves the host, opens the socket, binds it to the source address when one is given, starts
 * the connect and asks to hear when the socket becomes writable. The first writable event settles
 * the connect through SO_ERROR, switches interest to reading and emits connected(); after that,
 * writable events only drain the outgoing buffer. Reads feed the line reader, which hands each
 * complete line to the handler. Failures go through fail(), which records the reason, releases
 * everything and emits disconnected(), while release() alone closes silently.
 */
#include "bot_link.h"

#include "core/net/wire_codec.h"
#include "core/net/wire_text.h"
#include "server/net/receive.h"

#include <QHostAddress>
#include <QHostInfo>

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dk::bots {
namespace {

QString system_error(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A literal address is used as it is; otherwise the name is looked up synchronously, blocking the
// loop, and the first address found wins. A null result means nothing was found.
QHostAddress address_of(const QString &host)
{
    QHostAddress address(host);
    if (!address.isNull())
        return address;
    const QList<QHostAddress> found = QHostInfo::fromName(host).addresses();
    return found.isEmpty() ? QHostAddress() : found.first();
}

} // namespace

BotLink::BotLink(dk::srv::Readiness &readiness, QObject *parent)
    : QObject(parent)
    , readiness_(readiness)
{
}

BotLink::~BotLink()
{
    release();
}

void BotLink::connect_to(const QString &host, quint16 port, const QHostAddress &source)
{
    // Reconnecting first drops any earlier descriptor, together with its unsent requests and
    // unread bytes.
    release();
    const QHostAddress address = address_of(host);
    if (address.isNull()) {
        fail(QStringLiteral("host not found: %1").arg(host));
        return;
    }
    sockaddr_storage to{};
    socklen_t length = 0;
    // Ports and IPv4 addresses are put in network byte order; the IPv6 bytes already are, so they
    // are copied as they stand.
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *in = reinterpret_cast<sockaddr_in *>(&to);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    } else {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&to);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
        length = sizeof(sockaddr_in6);
    }
    descriptor_ = ::socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor_ < 0) {
        fail(system_error(errno));
        return;
    }
    const int on = 1;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The source is bound only when both ends are IPv4; otherwise the system picks the local
    // address.
    if (!source.isNull() && source.protocol() == QAbstractSocket::IPv4Protocol &&
        address.protocol() == QAbstractSocket::IPv4Protocol) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(source.toIPv4Address());
        if (::bind(descriptor_, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
            fail(system_error(errno));
            return;
        }
    }
    // A nonblocking connect normally answers EINPROGRESS, and its outcome arrives later as
    // writability.
    if (::connect(descriptor_, reinterpret_cast<sockaddr *>(&to), length) != 0 && errno != EINPROGRESS) {
        fail(system_error(errno));
        return;
    }
    if (!readiness_.watch(descriptor_, this)) {
        fail(system_error(errno));
        return;
    }
    state_ = State::Connecting;
    // Writable once connected (or failed).
    readiness_.set_interest(descriptor_, false, true);
}

void BotLink::abort()
{
    release();
}

void BotLink::send(QStringView command, const QStringList &values)
{
    if (state_ == State::Closed)
        return;
    // Requests queue even while connecting and are written only once connected, so a bot may send
    // before the connect completes.
    outgoing_ += encode_request(request_line(command, values), true);
    if (state_ == State::Connected)
        write_outgoing();
}

void BotLink::on_writable()
{
    if (state_ == State::Connecting)
        finish_connecting();
    else
        write_outgoing();
}

void BotLink::finish_connecting()
{
    int code = 0;
    socklen_t size = sizeof code;
    if (::getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &code, &size) != 0)
        code = errno;
    if (code != 0) {
        fail(system_error(code));
        return;
    }
    state_ = State::Connected;
    readiness_.set_interest(descriptor_, true, false);
    Q_EMIT connected();
    // The connected() handler may already have aborted or failed the link, so the state is checked
    // again before writing.
    if (state_ == State::Connected && !outgoing_.isEmpty())
        write_outgoing();
}

void BotLink::write_outgoing()
{
    // Writes until the buffer empties or the system would block, trimming what each partial send
    // took. A zero return counts as failure.
    while (!outgoing_.isEmpty()) {
        const ssize_t sent = ::send(descriptor_, outgoing_.constData(), std::size_t(outgoing_.size()),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            outgoing_.remove(0, qsizetype(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        fail(sent < 0 ? system_error(errno) : QStringLiteral("the connection refused more bytes"));
        return;
    }
    // Write interest stays on only while bytes remain, so a send that would block resumes on the
    // next writable event.
    readiness_.set_interest(descriptor_, true, !outgoing_.isEmpty());
}

void BotLink::on_readable()
{
    // One read per turn: what the system still holds is reported again on
    // the next one.
    switch (dk::srv::receive_into(descriptor_, reader_)) {
    case dk::srv::Received::Nothing:
        return;
    case dk::srv::Received::Closed:
        // A zero errno is reported as the peer closing the connection.
        fail(errno == 0 ? QStringLiteral("The remote host closed the connection") : system_error(errno));
        return;
    case dk::srv::Received::Some:
        break;
    }
    QByteArrayView line;
    qsizetype dropped = 0;
    // The handler may close the link: then the rest is not read.
    while (state_ == State::Connected && reader_.take(&line, &dropped) == LineReader::Taken::Line) {
        line.chop(2); // CR LF
        if (on_line_)
            on_line_(line);
    }
    // Compacting happens only while still connected, because a handler that closed the link has
    // already cleared the reader.
    if (state_ == State::Connected)
        reader_.compact();
}

void BotLink::fail(const QString &why)
{
    error_ = why;
    // Releasing before the signal lets a disconnected() handler reconnect on a clean link.
    release();
    Q_EMIT disconnected();
}

void BotLink::release()
{
    if (descriptor_ >= 0) {
        readiness_.forget(descriptor_);
        ::close(descriptor_);
    }
    descriptor_ = -1;
    state_ = State::Closed;
    outgoing_.clear();
    reader_.clear();
}

} // namespace dk::bots
