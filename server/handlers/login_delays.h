#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace dk::srv {

// How failed logins are slowed. The same rule holds for an account (its
// serial number) and for an address, and it survives reconnects: a few
// failures are free, then each further one holds the account or the address
// for a time that doubles up to a ceiling.
struct GuessLimits {
    int free_failures = 3;
    int first_hold_ms = 1000;
    int max_hold_ms = 15 * 60 * 1000;
    qint64 forget_after_ms = 60 * 60 * 1000; // failures are forgotten after this long without one
    // Every failed login is answered this long after it arrived, whatever
    // failed, so that the answer tells nothing of which limit hit.
    int answer_ms = 1000;
};

// The key an address is counted under: an IPv6 address by its /64 network
// (one machine usually holds a whole one), an IPv4 address, mapped or not,
// by itself.
QString address_key(const QHostAddress &address);

// What guards the accounts: failed logins per account and per address, the
// addresses an account has used, and registrations per address.
//
// While an address is held, no login from it has its password checked. While
// an account is held, its password is checked only for logins from addresses
// it has logged in (or registered) from, so that guessing from anywhere else
// waits, while the owner still gets in from home.
class LoginDelays {
public:
    using Clock = std::function<qint64()>; // milliseconds, never going back

    LoginDelays();
    void set_clock(Clock clock) { clock_ = std::move(clock); }

    // The hold after n failures in a row.
    static qint64 hold_after(int failures, const GuessLimits &limits);

    // Whether a login for serial from address may have its password checked now.
    bool may_try(const QString &serial, const QString &address) const;
    // A failed login: it counts for the address, and for the account when
    // serial names one (empty: the serial is unknown).
    void failed(const QString &serial, const QString &address, const GuessLimits &limits);
    // A right password: the account's failures are forgotten (not the
    // address's), and the address becomes one of the account's own.
    void succeeded(const QString &serial, const QString &address);
    void trust(const QString &serial, const QString &address);
    bool trusted(const QString &serial, const QString &address) const;
    // How long the address or account is held from now; 0 when it is not.
    qint64 address_held_ms(const QString &address) const;
    qint64 account_held_ms(const QString &serial) const;

    // The queue priority of a new password check for serial: the checks of a
    // serial number tried often in the last seconds wait behind the others,
    // so that a flood for one account delays the logins of no other.
    int next_priority(const QString &serial);

    // Registrations from an address within the last hour stay below
    // per_hour (0: no limit).
    bool may_register(const QString &address, int per_hour);
    void registered(const QString &address);

    static constexpr qint64 kAttemptWindowMs = 10 * 1000;
    static constexpr qint64 kTrustForgetMs = qint64(90) * 24 * 60 * 60 * 1000;
    static constexpr int kTrustedPerAccount = 8;

private:
    struct Failures {
        int count = 0;
        qint64 last_ms = 0;
        qint64 held_until = 0;
    };
    struct Trusted {
        QString address;
        qint64 last_ms = 0;
    };
    // This object is moved into its context after it is built, so the
    // steady clock is read here rather than captured in clock_.
    qint64 now() const { return clock_ ? clock_() : steady_.elapsed(); }
    void count_failure(QHash<QString, Failures> &by, const QString &key, const GuessLimits &limits);
    static qint64 held_ms(const QHash<QString, Failures> &by, const QString &key, qint64 now);

    QElapsedTimer steady_;
    Clock clock_; // empty: steady_
    QHash<QString, Failures> by_serial_;
    QHash<QString, Failures> by_address_;
    QHash<QString, Failures> attempts_; // password checks per serial number
    QHash<QString, QList<Trusted>> trusted_;
    QHash<QString, QList<qint64>> registrations_;
};

} // namespace dk::srv
