#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

namespace dk::srv {

// Wrong passwords are answered later and later, per serial number and per
// address, so that guessing a password is slow. A right password is answered
// at once, so the owner of an account under attack still logs in.
class LoginDelays {
public:
    static constexpr int kFirstDelayMs = 250;
    static constexpr int kMaxDelayMs = 8000;
    static constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;
    static constexpr qint64 kAttemptWindowMs = 10 * 1000;

    LoginDelays() { clock_.start(); }

    // Records a wrong password; returns how long its answer waits.
    int failed(const QString &serial, const QString &address);
    // A right password clears the serial number's failures (not the address's).
    void succeeded(const QString &serial);
    // The queue priority of a new password check for serial: the checks of a
    // serial number tried often in the last seconds wait behind the others,
    // so that a flood for one account delays the logins of no other.
    int next_priority(const QString &serial);

    // The delay after n failures in a row.
    static int delay_after(int failures);

private:
    struct Failures {
        int count = 0;
        qint64 last_ms = 0;
    };
    // Counts one more event for key, starting again after window_ms of quiet.
    static int count(QHash<QString, Failures> &by, const QString &key, qint64 now, qint64 window_ms);
    static void forget_old(QHash<QString, Failures> &by, qint64 now);

    QElapsedTimer clock_;
    QHash<QString, Failures> by_serial_;
    QHash<QString, Failures> by_address_;
    QHash<QString, Failures> attempts_; // password checks per serial number
};

} // namespace dk::srv
