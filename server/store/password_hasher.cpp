#include "server/store/password_hasher.h"

#include <QPointer>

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

void PasswordHasher::hash(const QString &digest, std::function<void(QString)> done)
{
    const QByteArray d = normalised(digest).toLatin1();
    const Cost cost = cost_;
    QPointer<PasswordHasher> self(this);
    pool_.start([self, d, cost, done = std::move(done)] {
        QString result = hash_with(cost, d);
        if (self)
            QMetaObject::invokeMethod(
                self, [done, result] { done(result); }, Qt::QueuedConnection);
    });
}

void PasswordHasher::verify(const QString &stored, const QString &digest, std::function<void(bool)> done)
{
    QPointer<PasswordHasher> self(this);
    pool_.start([self, stored, digest, done = std::move(done)] {
        const bool ok = verify_now(stored, digest);
        if (self)
            QMetaObject::invokeMethod(
                self, [done, ok] { done(ok); }, Qt::QueuedConnection);
    });
}

} // namespace dk::srv
