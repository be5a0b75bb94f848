#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace dk::srv {

// Passwords arrive as MD5 digests; the digest itself must never be stored,
// since it works as the password. It is stored as an Argon2id string from
// libsodium, with its own random salt and cost. Hashing is slow by design,
// so it runs on worker threads and reports back on the owner's thread.
//
// Work asked for by a connection (its owner, the connection's id) is bounded
// and shared fairly, so that no client can make everyone else's login wait:
// - an owner has at most one piece of work in flight;
// - work waits in one queue per share (the address it came from), and the
//   workers take the shares in turn; one share never runs on more than
//   its part of the workers (all but one), so another address always finds
//   a worker soon;
// - a share holds at most kChecksPerShare pieces at once, the queue as a
//   whole at most the configured bound; when the queue is full, newcomers
//   push out the newest waiting work of the share holding the most (that
//   work is answered as refused), so that only the biggest shares are ever
//   refused;
// - the queued work of a connection that has closed is dropped unrun.
// Owner 0 is the server's own work: it is never refused and not counted.
class PasswordHasher : public QObject {
    Q_OBJECT
public:
    enum class Cost { Minimal, Interactive, Moderate };
    enum class Check { Right, Wrong, Refused };

    static constexpr int kChecksPerShare = 4;

    explicit PasswordHasher(Cost cost, QObject *parent = nullptr);
    ~PasswordHasher() override;

    // The callbacks run on this object's thread, and not at all once it is
    // gone or the owner has been dropped. The owner is free again before its
    // callback runs. Within a share, higher priorities are taken first.
    // Work pushed out of a full queue reports an empty hash or Refused.
    void hash(quint64 owner, const QString &share, const QString &digest, std::function<void(QString)> done);
    void verify(quint64 owner, const QString &share, const QString &stored, const QString &digest,
                std::function<void(Check)> done, int priority = 0);

    // False while the owner has work in flight (or is held), or when the
    // share or the queue is full: the request is to be refused rather than
    // queued.
    bool may_start(quint64 owner, const QString &share) const;
    bool busy(quint64 owner) const { return busy_.contains(owner); }
    bool queue_full() const { return counted_ >= max_queued_; }
    // Keeps an owner busy without work, e.g. while an answer is held back.
    void hold(quint64 owner);
    void release(quint64 owner);
    // The owner's connection has closed.
    void drop(quint64 owner);

    void set_max_queued(int n) { max_queued_ = qMax(1, n); }
    // Work waiting or running.
    int queued() const { return waiting_ + running_; }
    int running() const { return running_; }
    int workers() const { return pool_.maxThreadCount(); }
    // Work skipped because its owner had gone, or pushed out, since the start.
    qint64 dropped() const { return dropped_; }
    qint64 refused() const { return refused_; }

    QString hash_now(const QString &digest) const; // empty on failure
    static bool verify_now(const QString &stored, const QString &digest);

    // The digest as the client sends it: 32 hexadecimal digits.
    static bool is_digest(const QString &digest);
    static QString normalised(const QString &digest) { return digest.toUpper(); }

private:
    using Token = std::shared_ptr<std::atomic_bool>; // raised: the owner has gone
    struct Job {
        quint64 owner = 0;
        int priority = 0;
        Token gone;
        // Runs on a worker thread and returns what to report on ours.
        std::function<std::function<void()>()> work;
        std::function<void()> refuse;
    };
    struct Share {
        std::deque<Job> waiting;
        int running = 0;
        int counted = 0; // waiting or running work of connections
    };

    void queue(quint64 owner, const QString &share, int priority, std::function<std::function<void()>()> work,
               std::function<void()> refuse);
    // The share whose newest waiting work gives way to a newcomer of share,
    // or nullptr.
    Share *biggest_other(const QString &share);
    const Share *biggest_other(const QString &share) const;
    void push_out_for(const QString &share);
    void dispatch();
    void finished(const QString &share, quint64 owner, const Token &gone, const std::function<void()> &report);
    void forget_if_idle(const QString &share);
    int share_size(const QString &share) const;
    int max_running_per_share() const { return qMax(1, workers() - 1); }

    Cost cost_;
    QThreadPool pool_;
    QHash<quint64, Token> busy_;
    QHash<QString, Share> shares_;
    QList<QString> turns_; // shares with waiting work, next to be served first
    int waiting_ = 0;
    int running_ = 0;
    int counted_ = 0; // waiting or running work of connections
    qint64 dropped_ = 0;
    qint64 refused_ = 0;
    int max_queued_ = 32;
};

} // namespace dk::srv
