#pragma once

#include "server/log_throttle.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace dk::srv {

// What a listening socket does when accept() fails. Out of descriptors (or
// kernel memory), the waiting connection stays queued and the socket stays
// readable: accepting again at once would spin a core for as long as the
// shortage lasts. So the listener rests, 100 ms at first and doubling up to
// a second while the shortage lasts, and complains at most once a second.
// Plain C++: the game port's listener and the web site's share it.
class AcceptBackoff {
public:
    static constexpr std::chrono::milliseconds kFirstPause{100};
    static constexpr std::chrono::milliseconds kLongestPause{1000};

    enum class Failure {
        Retry, // the connection went away before it was taken: take the next one now
        Rest,  // a shortage (or anything unknown): rest before the next try
    };

    static Failure classify(int error)
    {
        switch (error) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case EPERM: // a firewall rule refused this one connection
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            return Failure::Retry;
        default:
            return Failure::Rest;
        }
    }

    // The rest after one more failure in a row.
    std::chrono::milliseconds failed()
    {
        const auto pause = next_;
        next_ = std::min(next_ * 2, kLongestPause);
        return pause;
    }
    // A connection was taken: the shortage is over.
    void succeeded() { next_ = kFirstPause; }

    // Whether to log this failure now; *held_back: failures not logged since.
    bool log_due(LogThrottle::Clock::time_point now, int *held_back) { return log_.due(now, held_back); }

private:
    std::chrono::milliseconds next_ = kFirstPause;
    LogThrottle log_;
};

} // namespace dk::srv
