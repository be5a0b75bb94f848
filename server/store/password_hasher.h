#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace dk::srv {

// Passwords arrive as MD5 digests; the digest itself must never be stored,
// since it works as the password. It is stored as an Argon2id string from
// libsodium, with its own random salt and cost. Hashing is slow by design,
// so it runs on worker threads and reports back on the owner's thread.
//
// Work asked for by a connection (its owner, the connection's id) is bounded,
// so that no client can make everyone else's login wait: an owner has at most
// one piece of work in flight, the queue as a whole is bounded, and the
// queued work of a connection that has closed is dropped unrun. Owner 0 is
// the server's own work and is never refused.
class PasswordHasher : public QObject {
    Q_OBJECT
public:
    enum class Cost { Minimal, Interactive, Moderate };

    explicit PasswordHasher(Cost cost, QObject *parent = nullptr);
    ~PasswordHasher() override;

    // The callbacks run on this object's thread, and not at all once it is
    // gone or the owner has been dropped. The owner is free again before its
    // callback runs. Higher priorities are taken from the queue first.
    void hash(quint64 owner, const QString &digest, std::function<void(QString)> done);
    void verify(quint64 owner, const QString &stored, const QString &digest, std::function<void(bool)> done,
                int priority = 0);

    // False while the owner has work in flight (or is held), or when the
    // queue is full: the request is to be refused rather than queued.
    bool may_start(quint64 owner) const;
    bool queue_full() const { return queued_.load() >= max_queued_; }
    // Keeps an owner busy without work, e.g. while an answer is held back.
    void hold(quint64 owner);
    void release(quint64 owner);
    // The owner's connection has closed.
    void drop(quint64 owner);

    void set_max_queued(int n) { max_queued_ = qMax(1, n); }
    int queued() const { return queued_.load(); }
    // Work skipped because its owner had gone, since the start.
    qint64 dropped() const { return dropped_.load(); }

    QString hash_now(const QString &digest) const; // empty on failure
    static bool verify_now(const QString &stored, const QString &digest);

    // The digest as the client sends it: 32 hexadecimal digits.
    static bool is_digest(const QString &digest);
    static QString normalised(const QString &digest) { return digest.toUpper(); }

private:
    using Token = std::shared_ptr<std::atomic_bool>; // raised: the owner has gone
    // work runs on a worker thread and returns what to report on ours.
    void run(quint64 owner, int priority, std::function<std::function<void()>()> work);

    Cost cost_;
    QThreadPool pool_;
    QHash<quint64, Token> busy_;
    std::atomic<int> queued_{0};
    std::atomic<qint64> dropped_{0};
    int max_queued_ = 32;
};

} // namespace dk::srv
