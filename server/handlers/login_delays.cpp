/*
 * Tracks failed logins, trusted serial-and-address pairs, repeated login attempts and
 * registrations, each in a hash keyed by serial number or address key, with times in milliseconds
 * from now(). Failures per address and per serial each set a hold that doubles past a free
 * allowance. may_try refuses while the address is held, or while the account is held and the
 * address is not trusted for it. A success clears the serial's failures and trusts its address.
 * make_room caps every table, first dropping quiet keys and then the older half.
 */
#include "server/handlers/login_delays.h"

#include <algorithm>

namespace dk::srv {
namespace {

// Past this many keys a table forgets its oldest quiet ones, so that a flood
// of made-up serial numbers or addresses cannot grow it without end.
constexpr qsizetype kMaxKeys = 100'000;
constexpr qint64 kHourMs = 60 * 60 * 1000;

// Does nothing below kMaxKeys. last_ms reads a value's latest activity time, and keys quiet for
// longer than quiet_ms go first.
template <typename Table, typename Last>
void make_room(Table &table, Last last_ms, qint64 now, qint64 quiet_ms)
{
    if (table.size() < kMaxKeys)
        return;
    table.removeIf([&](const auto &it) { return now - last_ms(it.value()) > quiet_ms; });
    // Still full: the oldest half goes, held or not.
    if (table.size() >= kMaxKeys) {
        QList<qint64> ages;
        ages.reserve(table.size());
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            ages.append(last_ms(it.value()));
        // The median age splits the table, and every key at or below it goes, so ties can remove
        // more than half.
        std::nth_element(ages.begin(), ages.begin() + ages.size() / 2, ages.end());
        const qint64 median = ages[ages.size() / 2];
        table.removeIf([&](const auto &it) { return last_ms(it.value()) <= median; });
    }
}

} // namespace

// IPv4 addresses, and those Qt can convert to IPv4, are keyed alone. IPv6 keeps its first 64 bits,
// so every host of one /64 network shares a key. Any other protocol falls under the single key
// "?".
QString address_key(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ip4).toString();
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return QStringLiteral("?");
    Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/64");
}

LoginDelays::LoginDelays()
{
    steady_.start();
}

// For example, with 3 free failures and a first hold of 1000 ms, the 5th failure is 2 over and
// gives 2000 ms, capped at max_hold_ms. The 40-doubling limit keeps the shift inside 64 bits.
qint64 LoginDelays::hold_after(int failures, const GuessLimits &limits)
{
    const int over = failures - limits.free_failures;
    if (over <= 0)
        return 0;
    const int doublings = std::min(over - 1, 40);
    return std::min<qint64>(qint64(limits.first_hold_ms) << doublings, limits.max_hold_ms);
}

qint64 LoginDelays::held_ms(const QHash<QString, Failures> &by, const QString &key, qint64 now)
{
    const auto it = by.constFind(key);
    return it == by.cend() ? 0 : std::max<qint64>(0, it->held_until - now);
}

qint64 LoginDelays::address_held_ms(const QString &address) const
{
    return held_ms(by_address_, address, now());
}

qint64 LoginDelays::account_held_ms(const QString &serial) const
{
    return held_ms(by_serial_, serial, now());
}

bool LoginDelays::trusted(const QString &serial, const QString &address) const
{
    const qint64 t = now();
    for (const Trusted &a : trusted_.value(serial)) {
        if (a.address == address && t - a.last_ms <= kTrustForgetMs)
            return true;
    }
    return false;
}

// A held address is refused outright; a held account is refused only from addresses it has not
// trusted.
bool LoginDelays::may_try(const QString &serial, const QString &address) const
{
    if (address_held_ms(address) > 0)
        return false;
    return account_held_ms(serial) == 0 || trusted(serial, address);
}

void LoginDelays::count_failure(QHash<QString, Failures> &by, const QString &key, const GuessLimits &limits)
{
    const qint64 t = now();
    // A key's quiet time counts from the later of its last failure and its hold's end, so a key is
    // not dropped as quiet while its hold still runs.
    make_room(by, [](const Failures &f) { return std::max(f.last_ms, f.held_until); }, t, limits.forget_after_ms);
    Failures &f = by[key];
    // A failure after forget_after_ms of quiet starts the count afresh; the count stops at 2^20.
    if (t - f.last_ms > limits.forget_after_ms)
        f.count = 0;
    f.count = std::min(f.count + 1, 1 << 20);
    f.last_ms = t;
    // The max keeps a longer hold already set.
    f.held_until = std::max(f.held_until, t + hold_after(f.count, limits));
}

void LoginDelays::failed(const QString &serial, const QString &address, const GuessLimits &limits)
{
    count_failure(by_address_, address, limits);
    // With an empty serial the failure counts against the address only.
    if (!serial.isEmpty())
        count_failure(by_serial_, serial, limits);
}

void LoginDelays::succeeded(const QString &serial, const QString &address)
{
    by_serial_.remove(serial);
    trust(serial, address);
}

// Each serial's list runs from least to most recently used. Re-trusting an address moves it to the
// end, stale entries drop out, and a full list loses its first entry.
void LoginDelays::trust(const QString &serial, const QString &address)
{
    const qint64 t = now();
    if (!trusted_.contains(serial))
        make_room(trusted_, [](const QList<Trusted> &l) { return l.isEmpty() ? 0 : l.last().last_ms; }, t,
                  kTrustForgetMs);
    QList<Trusted> &list = trusted_[serial];
    list.removeIf([&](const Trusted &a) { return a.address == address || t - a.last_ms > kTrustForgetMs; });
    if (list.size() >= kTrustedPerAccount)
        list.removeFirst(); // the one used longest ago
    list.append({address, t});
}

// Returns 0 for a serial's first attempt in the window and one lower for each further attempt, so
// the third gives -2.
int LoginDelays::next_priority(const QString &serial)
{
    const qint64 t = now();
    make_room(attempts_, [](const Failures &f) { return f.last_ms; }, t, kAttemptWindowMs);
    Failures &f = attempts_[serial];
    if (t - f.last_ms > kAttemptWindowMs)
        f.count = 0;
    f.count = std::min(f.count + 1, 1 << 20);
    f.last_ms = t;
    return 1 - f.count;
}

// A limit of zero or less means no limit. Entries older than an hour are pruned before counting,
// and an address left with none is forgotten.
bool LoginDelays::may_register(const QString &address, int per_hour)
{
    if (per_hour <= 0)
        return true;
    const auto it = registrations_.find(address);
    if (it == registrations_.end())
        return true;
    const qint64 t = now();
    it->removeIf([t](qint64 at) { return t - at > kHourMs; });
    if (it->isEmpty()) {
        registrations_.erase(it);
        return true;
    }
    return it->size() < per_hour;
}

// Records one registration for the address, after pruning entries older than an hour, and keeps at
// most 10000 entries per address.
void LoginDelays::registered(const QString &address)
{
    const qint64 t = now();
    if (!registrations_.contains(address))
        make_room(registrations_, [](const QList<qint64> &l) { return l.isEmpty() ? 0 : l.last(); }, t, kHourMs);
    QList<qint64> &list = registrations_[address];
    list.removeIf([t](qint64 at) { return t - at > kHourMs; });
    list.append(t);
    // A limit lowered since needs no more than this many.
    if (list.size() > 10'000)
        list.removeFirst();
}

} // namespace dk::srv
