#include "server/handlers/login_delays.h"

#include <algorithm>

namespace dk::srv {
namespace {

// Past this many keys the old ones are forgotten, so that a flood of made-up
// serial numbers cannot grow the tables without end.
constexpr qsizetype kMaxKeys = 100'000;

} // namespace

int LoginDelays::delay_after(int failures)
{
    if (failures <= 0)
        return 0;
    const int doublings = std::min(failures - 1, 16);
    return int(std::min<qint64>(qint64(kFirstDelayMs) << doublings, kMaxDelayMs));
}

void LoginDelays::forget_old(QHash<QString, Failures> &by, qint64 now)
{
    if (by.size() < kMaxKeys)
        return;
    by.removeIf([now](const auto &it) { return now - it.value().last_ms > kForgetAfterMs; });
    if (by.size() >= kMaxKeys)
        by.clear();
}

int LoginDelays::count(QHash<QString, Failures> &by, const QString &key, qint64 now, qint64 window_ms)
{
    forget_old(by, now);
    Failures &f = by[key];
    if (now - f.last_ms > window_ms)
        f.count = 0;
    f.count = std::min(f.count + 1, 1 << 20);
    f.last_ms = now;
    return f.count;
}

int LoginDelays::failed(const QString &serial, const QString &address)
{
    const qint64 now = clock_.elapsed();
    const int n = std::max(count(by_serial_, serial, now, kForgetAfterMs),
                           count(by_address_, address, now, kForgetAfterMs));
    return delay_after(n);
}

void LoginDelays::succeeded(const QString &serial)
{
    by_serial_.remove(serial);
}

int LoginDelays::next_priority(const QString &serial)
{
    return 1 - count(attempts_, serial, clock_.elapsed(), kAttemptWindowMs);
}

} // namespace dk::srv
