#include "server/store/password_hasher.h"

#include <sodium.h>

namespace dk::srv {
namespace {

void cost_limits(PasswordHasher::Cost cost, unsigned long long *ops, size_t *mem)
{
    switch (cost) {
    case PasswordHasher::Cost::Minimal:
        *ops = crypto_pwhash_OPSLIMIT_MIN;
        *mem = crypto_pwhash_MEMLIMIT_MIN;
        break;
    case PasswordHasher::Cost::Interactive:
        *ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        *mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
        break;
    case PasswordHasher::Cost::Moderate:
        *ops = crypto_pwhash_OPSLIMIT_MODERATE;
        *mem = crypto_pwhash_MEMLIMIT_MODERATE;
        break;
    }
}

QString hash_with(PasswordHasher::Cost cost, const QByteArray &digest)
{
    unsigned long long ops = 0;
    size_t mem = 0;
    cost_limits(cost, &ops, &mem);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, digest.constData(), size_t(digest.size()), ops, mem) != 0)
        return {};
    return QString::fromLatin1(out);
}

} // namespace

PasswordHasher::PasswordHasher(Cost cost, QObject *parent)
    : QObject(parent)
    , cost_(cost)
{
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    // Each hash may take tens of megabytes; two at a time keep memory bounded.
    pool_.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 2));
}

PasswordHasher::~PasswordHasher()
{
    pool_.clear(); // work not yet started has nobody left to report to
    pool_.waitForDone();
}

bool PasswordHasher::is_digest(const QString &digest)
{
    if (digest.size() != 32)
        return false;
    for (QChar c : digest) {
        if (!c.isDigit() && !(c.toUpper() >= u'A' && c.toUpper() <= u'F'))
            return false;
    }
    return true;
}

QString PasswordHasher::hash_now(const QString &digest) const
{
    return hash_with(cost_, normalised(digest).toLatin1());
}

bool PasswordHasher::verify_now(const QString &stored, const QString &digest)
{
    const QByteArray s = stored.toLatin1();
    const QByteArray d = normalised(digest).toLatin1();
    return !s.isEmpty() && crypto_pwhash_str_verify(s.constData(), d.constData(), size_t(d.size())) == 0;
}

void PasswordHasher::run(quint64 owner, int priority, std::function<std::function<void()>()> work)
{
    const Token gone = std::make_shared<std::atomic_bool>(false);
    if (owner != 0)
        busy_.insert(owner, gone);
    ++queued_;
    // The destructor waits for the pool, so the workers may use this object.
    pool_.start(
        [this, owner, gone, work = std::move(work)] {
            if (gone->load()) {
                ++dropped_;
                --queued_;
                return;
            }
            std::function<void()> report = work();
            --queued_;
            QMetaObject::invokeMethod(
                this,
                [this, owner, gone, report = std::move(report)] {
                    if (gone->load())
                        return;
                    if (owner != 0 && busy_.value(owner) == gone)
                        busy_.remove(owner);
                    report();
                },
                Qt::QueuedConnection);
        },
        priority);
}

void PasswordHasher::hash(quint64 owner, const QString &digest, std::function<void(QString)> done)
{
    const QByteArray d = normalised(digest).toLatin1();
    const Cost cost = cost_;
    run(owner, 0, [d, cost, done = std::move(done)]() -> std::function<void()> {
        QString result = hash_with(cost, d);
        return [done, result] { done(result); };
    });
}

void PasswordHasher::verify(quint64 owner, const QString &stored, const QString &digest,
                            std::function<void(bool)> done, int priority)
{
    run(owner, priority, [stored, digest, done = std::move(done)]() -> std::function<void()> {
        const bool ok = verify_now(stored, digest);
        return [done, ok] { done(ok); };
    });
}

bool PasswordHasher::may_start(quint64 owner) const
{
    return owner == 0 || (!busy_.contains(owner) && !queue_full());
}

void PasswordHasher::hold(quint64 owner)
{
    if (owner != 0)
        busy_.insert(owner, std::make_shared<std::atomic_bool>(false));
}

void PasswordHasher::release(quint64 owner)
{
    busy_.remove(owner);
}

void PasswordHasher::drop(quint64 owner)
{
    if (const Token gone = busy_.take(owner))
        gone->store(true);
}

} // namespace dk::srv
