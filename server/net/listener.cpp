/*
 * Listens for game connections on a raw non-blocking socket and hands each accepted descriptor out
 * through accepted(); the Listener never closes one it has emitted. A QSocketNotifier calls
 * accept_waiting when the socket is readable, and each call takes at most kAcceptsPerTurn
 * connections. When accept fails for lack of resources, rest() turns the notifier off and starts a
 * single-shot timer whose pause comes from AcceptBackoff. When the timer fires it turns the
 * notifier back on and accepts at once. listen() first closes any earlier socket, so one Listener
 * can be opened again.
 */
#include "server/net/listener.h"

#include "server/server_log.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dk::srv {
namespace {

// Connections taken in one turn of the event loop: a flood of new
// connections does not hold up the players already connected.
constexpr int kAcceptsPerTurn = 64;

QString system_error(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

Listener::Listener(QObject *parent)
    : QObject(parent)
    , rest_timer_(new QTimer(this))
{
    rest_timer_->setSingleShot(true);
    connect(rest_timer_, &QTimer::timeout, this, [this] {
        if (notifier_)
            notifier_->setEnabled(true);
        // Tries at once rather than waiting for the notifier, since the connections that failed
        // are still queued.
        accept_waiting();
    });
}

Listener::~Listener()
{
    close();
}

bool Listener::listen(const QHostAddress &address, quint16 port)
{
    close();
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET6;
    bool v6_only = true;
    // Any gets one IPv6 socket with IPV6_V6ONLY off, so IPv4 peers arrive on it as mapped
    // addresses.
    if (address == QHostAddress::Any) {
        // Qt's "any": both protocols on one socket.
        auto *a = reinterpret_cast<sockaddr_in6 *>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_any;
        a->sin6_port = htons(port);
        length = sizeof *a;
        v6_only = false;
    } else if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *a = reinterpret_cast<sockaddr_in *>(&storage);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
        a->sin_port = htons(port);
        length = sizeof *a;
        family = AF_INET;
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&storage);
        a->sin6_family = AF_INET6;
        const Q_IPV6ADDR ip = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, &ip, sizeof ip);
        a->sin6_port = htons(port);
        a->sin6_scope_id = address.scopeId().toUInt();
        length = sizeof *a;
    } else {
        error_ = QStringLiteral("not an address to listen on");
        return false;
    }

    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = system_error(errno);
        return false;
    }
    const int on = 1;
    // A restarted server binds its port while the last run's connections
    // linger in TIME_WAIT.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The option is set both ways because the system default for IPV6_V6ONLY varies.
    if (family == AF_INET6) {
        const int only = v6_only ? 1 : 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    }
    // If bind or listen fails, the socket is closed and descriptor_ stays -1 from the close()
    // above.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0 || ::listen(fd, backlog_) != 0) {
        error_ = system_error(errno);
        ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t bound_length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &bound_length);
    // Read back from the socket, so that port 0, which lets the system choose, leaves the real
    // port in port_.
    port_ = bound.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port)
                                       : ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port);
    descriptor_ = fd;
    error_.clear();
    // A fresh socket starts its backoff again at kFirstPause.
    backoff_.succeeded();
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &Listener::accept_waiting);
    return true;
}

void Listener::close()
{
    // Stopping the rest timer keeps a pending retry from firing on a closed listener.
    rest_timer_->stop();
    delete notifier_;
    notifier_ = nullptr;
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    port_ = 0;
}

bool Listener::resting() const
{
    return rest_timer_->isActive();
}

void Listener::accept_waiting()
{
    // A slot on accepted() may delete this Listener; alive then turns null, and the loop stops
    // before touching any member.
    const QPointer<Listener> alive(this);
    // Connections past 64 stay queued, and because the socket stays readable the notifier brings
    // them in on a later turn; retried failures also count toward the 64.
    for (int i = 0; i < kAcceptsPerTurn && descriptor_ >= 0; ++i) {
        const int fd = ::accept4(descriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            // The queue is empty for now.
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            if (AcceptBackoff::classify(error) == AcceptBackoff::Failure::Retry)
                continue;
            rest(error);
            return;
        }
        // Any success resets the pause, so the next shortage again rests only 100 ms.
        backoff_.succeeded();
        Q_EMIT accepted(fd);
        if (!alive)
            return;
    }
}

void Listener::rest(int error)
{
    // Failures in a row rest 100, 200, 400 and 800 ms, then 1000 ms each time after that.
    const auto pause = backoff_.failed();
    // Turned off so the still readable socket does not wake the event loop over and over during
    // the rest.
    notifier_->setEnabled(false);
    rest_timer_->start(pause);
    int held_back = 0;
    // held_back counts the failures left out of the log since its last report, and is added to
    // this line when it is not zero.
    if (backoff_.log_due(LogThrottle::Clock::now(), &held_back)) {
        qCWarning(lc_server, "game port: cannot accept a connection (%s); resting %d ms%s",
                  qPrintable(system_error(error)), int(pause.count()),
                  held_back ? qPrintable(QStringLiteral(" (%1 more failures since the last report)").arg(held_back))
                            : "");
    }
}

} // namespace dk::srv
