#include "server/net/readiness.h"

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/epoll.h>
#include <unistd.h>

namespace dk::srv {
namespace {

// Events taken per turn of the loop; more wait for the next turn, after the
// timers and everything else.
constexpr int kEventsPerTurn = 256;

epoll_event event_for(int descriptor, bool read, bool write)
{
    epoll_event e{};
    e.events = (read ? EPOLLIN : 0U) | (write ? EPOLLOUT : 0U);
    e.data.fd = descriptor;
    return e;
}

} // namespace

Readiness::Readiness(QObject *parent)
    : QObject(parent)
    , epoll_(::epoll_create1(EPOLL_CLOEXEC))
{
    if (epoll_ < 0)
        qFatal("epoll_create1 failed: %s", strerror(errno));
    notifier_ = new QSocketNotifier(epoll_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &Readiness::take_events);
}

Readiness::~Readiness()
{
    delete notifier_;
    ::close(epoll_);
}

bool Readiness::watch(int descriptor, Watcher *watcher)
{
    epoll_event e = event_for(descriptor, true, false);
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, descriptor, &e) != 0)
        return false;
    entries_.insert(descriptor, Entry{watcher, true, false, false});
    return true;
}

void Readiness::set_interest(int descriptor, bool read, bool write)
{
    auto it = entries_.find(descriptor);
    if (it == entries_.end() || (it->read == read && it->write == write))
        return;
    it->read = read;
    it->write = write;
    epoll_event e = event_for(descriptor, read, write);
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, descriptor, &e);
}

void Readiness::forget(int descriptor)
{
    if (entries_.remove(descriptor))
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, descriptor, nullptr);
}

void Readiness::write_soon(int descriptor)
{
    auto it = entries_.find(descriptor);
    if (it == entries_.end() || it->write_soon)
        return;
    it->write_soon = true;
    write_soon_.append(descriptor);
    if (!write_posted_) {
        write_posted_ = true;
        QTimer::singleShot(0, this, &Readiness::write_pending);
    }
}

void Readiness::write_pending()
{
    write_posted_ = false;
    const QList<int> due = std::exchange(write_soon_, {});
    for (int descriptor : due) {
        // A connection closed meanwhile is gone from the set, and its number
        // may already belong to a new one that asked for nothing.
        auto it = entries_.find(descriptor);
        if (it == entries_.end() || !it->write_soon)
            continue;
        it->write_soon = false;
        it->watcher->on_writable();
    }
}

void Readiness::take_events()
{
    std::array<epoll_event, kEventsPerTurn> events;
    const int n = ::epoll_wait(epoll_, events.data(), kEventsPerTurn, 0);
    for (int i = 0; i < n; ++i) {
        const int descriptor = events[i].data.fd;
        // Looked up for every event: an earlier one may have closed it.
        auto it = entries_.find(descriptor);
        if (it == entries_.end())
            continue;
        Watcher *w = it->watcher;
        const std::uint32_t e = events[i].events;
        // A hang-up or an error fails the next write and reads as the end
        // of the stream: whichever the connection is waiting for learns it.
        const std::uint32_t gone = EPOLLHUP | EPOLLERR;
        if ((e & (EPOLLOUT | gone)) && it->write)
            w->on_writable();
        if (e & (EPOLLIN | gone)) {
            it = entries_.find(descriptor);
            if (it != entries_.end() && it->watcher == w && it->read)
                w->on_readable();
        }
    }
}

} // namespace dk::srv
