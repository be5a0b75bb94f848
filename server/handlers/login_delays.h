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

    LoginDelays() { clock_.start(); }

    // Records a wrong password; returns how long its answer waits.
    int failed(const QString &serial, const QString &address);
    // A right password clears the serial number's failures (not the address's).
    void succeeded(const QString &serial);
    // A password check for a serial number without recent failures is taken
    // from the queue before the others.
    int priority(const QString &serial) const;

    // The delay after n failures in a row.
    static int delay_after(int failures);

private:
    struct Failures {
        int count = 0;
        qint64 last_ms = 0;
    };
    int count(QHash<QString, Failures> &by, const QString &key, qint64 now);
    static void forget_old(QHash<QString, Failures> &by, qint64 now);

    QElapsedTimer clock_;
    QHash<QString, Failures> by_serial_;
    QHash<QString, Failures> by_address_;
};

} // namespace dk::srv
