/*
 * Hashes and checks password digests with libsodium's crypto_pwhash on a small thread pool, and
 * shares the pool fairly among groups of callers called shares. Work enters through hash or
 * verify, which wrap it in a Job and call queue. dispatch serves shares in turn from turns_ and
 * runs each job on the pool. finished, queued back to this object's thread, updates the counts,
 * delivers the result unless the owner was dropped, and dispatches again. Owner 0 is the server's
 * own work: it is never counted against a share, never pushed out and always allowed by may_start.
 */
#include "server/store/password_hasher.h"

#include <sodium.h>

#include <algorithm>

namespace dk::srv {
namespace {

void cost_limits(PasswordHasher::Cost cost, unsigned long long *ops, size_t *mem)
{
    // Maps the three cost levels to libsodium's operation and memory limits; each stored hash
    // carries its own parameters, so hashes made at another cost still verify.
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
    // crypto_pwhash_STRBYTES has room for the whole encoded hash and its terminating zero; the
    // text is ASCII, so Latin-1 reads it exactly.
    char out[crypto_pwhash_STRBYTES];
    // A failure, for instance when the memory limit cannot be allocated, gives an empty string,
    // the same value a refused hash reports.
    if (crypto_pwhash_str(out, digest.constData(), size_t(digest.size()), ops, mem) != 0)
        return {};
    return QString::fromLatin1(out);
}

} // namespace

PasswordHasher::PasswordHasher(Cost cost, QObject *parent)
    : QObject(parent)
    , cost_(cost)
{
    // Every later libsodium call needs this, so a failure ends the process.
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    // Each hash may take tens of megabytes; two at a time keep memory bounded.
    pool_.setMaxThreadCount(qBound(1, QThread::idealThreadCount(), 2));
}

PasswordHasher::~PasswordHasher()
{
    pool_.clear(); // work not yet started has nobody left to report to
    // Waiting is needed because running tasks capture this and post finished back to it.
    pool_.waitForDone();
}

bool PasswordHasher::is_digest(const QString &digest)
{
    // Only exactly 32 characters, each a digit or a letter A to F in either case, pass; 31 or 33
    // characters fail at once.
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
    // An empty stored hash never matches and is rejected before libsodium sees it; any other
    // stored text that cannot be parsed makes verification fail and reads as wrong.
    return !s.isEmpty() && crypto_pwhash_str_verify(s.constData(), d.constData(), size_t(d.size())) == 0;
}

int PasswordHasher::share_size(const QString &share) const
{
    const auto it = shares_.constFind(share);
    // counted holds the share's waiting and running work other than owner 0's.
    return it == shares_.cend() ? 0 : it->counted;
}

const PasswordHasher::Share *PasswordHasher::biggest_other(const QString &share) const
{
    const int mine = share_size(share);
    const Share *biggest = nullptr;
    for (auto it = shares_.cbegin(); it != shares_.cend(); ++it) {
        // Keeps only shares strictly bigger than the asking one and than the best found so far, so
        // on a tie the first one met wins. With mine at 1 and others at 3 and 2, the share at 3 is
        // chosen if it has work to push out.
        if (it.key() == share || it->counted <= mine || (biggest && it->counted <= biggest->counted))
            continue;
        // Only waiting work of a real owner can be pushed out; a share whose waiting work is all
        // owner 0's, or is all already running, is passed over.
        const bool has_waiting_work = std::any_of(it->waiting.cbegin(), it->waiting.cend(),
                                                  [](const Job &j) { return j.owner != 0; });
        if (has_waiting_work)
            biggest = &it.value();
    }
    return biggest;
}

PasswordHasher::Share *PasswordHasher::biggest_other(const QString &share)
{
    // The const search returns a pointer into shares_, which this non-const caller may then
    // change.
    return const_cast<Share *>(std::as_const(*this).biggest_other(share));
}

bool PasswordHasher::may_start(quint64 owner, const QString &share) const
{
    if (owner == 0)
        return true;
    // An owner already busy, working or held, and a share at kChecksPerShare are refused; past
    // that, a full queue still admits work when a bigger share has work to push out for it.
    if (busy_.contains(owner) || share_size(share) >= kChecksPerShare)
        return false;
    return !queue_full() || biggest_other(share) != nullptr;
}

void PasswordHasher::push_out_for(const QString &share)
{
    Share *victim = biggest_other(share);
    if (!victim)
        return;
    // The newest of its waiting work, the server's own excepted.
    for (auto it = victim->waiting.end(); it != victim->waiting.begin();) {
        // Walks backward so that the most recently queued job goes first, skipping owner 0's jobs.
        --it;
        if (it->owner == 0)
            continue;
        Job job = std::move(*it);
        victim->waiting.erase(it);
        --waiting_;
        --counted_;
        --victim->counted;
        // The busy entry is removed only if it holds this job's token, so a newer hold keeps its
        // own.
        if (busy_.value(job.owner) == job.gone)
            busy_.remove(job.owner);
        ++refused_;
        // refuse runs at once, inside queue, before the new job is added.
        job.refuse();
        return;
    }
}

void PasswordHasher::queue(quint64 owner, const QString &share, int priority,
                           std::function<std::function<void()>()> work, std::function<void()> refuse)
{
    // Room is made before adding, so the pushed-out job's counts are returned before this one is
    // counted.
    if (owner != 0 && queue_full())
        push_out_for(share);
    Job job;
    job.owner = owner;
    job.priority = priority;
    job.gone = std::make_shared<std::atomic_bool>(false);
    job.work = std::move(work);
    job.refuse = std::move(refuse);
    if (owner != 0) {
        busy_.insert(owner, job.gone);
        ++counted_;
        ++shares_[share].counted;
    }
    // Owner 0's job still waits in its share's list and takes turns; it is only left out of the
    // counts.
    shares_[share].waiting.push_back(std::move(job));
    ++waiting_;
    // A share already in turns_ keeps its place; a new one goes to the back.
    if (!turns_.contains(share))
        turns_.append(share);
    dispatch();
}

void PasswordHasher::dispatch()
{
    // Each pass starts one job, until every worker slot is busy or no share may run more.
    while (running_ < workers()) {
        // The first share in turn that is not yet running its part.
        qsizetype turn = 0;
        Share *share = nullptr;
        for (; turn < turns_.size(); ++turn) {
            const auto it = shares_.find(turns_[turn]);
            if (it != shares_.end() && !it->waiting.empty() && it->running < max_running_per_share()) {
                share = &it.value();
                break;
            }
        }
        if (!share)
            return;
        // The share leaves the rotation and rejoins at the back if more waits. With turns A, B and
        // two jobs in A, A runs one, turns become B, A, and B runs next.
        const QString key = turns_.takeAt(turn);
        auto best = share->waiting.begin();
        // Highest priority first; among equal priorities the earliest queued wins, since only a
        // strictly greater priority replaces best.
        for (auto it = share->waiting.begin(); it != share->waiting.end(); ++it) {
            if (it->priority > best->priority)
                best = it;
        }
        Job job = std::move(*best);
        share->waiting.erase(best);
        --waiting_;
        ++running_;
        ++share->running;
        if (!share->waiting.empty())
            turns_.append(key); // served: its next piece waits for the others
        // The destructor waits for the pool, so the workers may use this object.
        pool_.start([this, key, owner = job.owner, gone = job.gone, work = std::move(job.work)] {
            std::function<void()> report;
            // Work of an owner dropped before it started is skipped, and finished counts it as
            // dropped.
            if (!gone->load())
                report = work();
            QMetaObject::invokeMethod(
                this, [this, key, owner, gone, report = std::move(report)] { finished(key, owner, gone, report); },
                Qt::QueuedConnection);
        });
    }
}

void PasswordHasher::finished(const QString &key, quint64 owner, const Token &gone,
                              const std::function<void()> &report)
{
    --running_;
    Share &share = shares_[key];
    --share.running;
    if (owner != 0) {
        --counted_;
        --share.counted;
        // The same token check as in push_out_for: after drop the entry is already gone, and a
        // newer hold keeps its own token.
        if (busy_.value(owner) == gone)
            busy_.remove(owner);
    }
    // A share with nothing waiting or running is forgotten; a report that queues more work makes
    // it anew.
    forget_if_idle(key);
    if (gone->load())
        ++dropped_;
    else if (report)
        report();
    dispatch();
}

void PasswordHasher::forget_if_idle(const QString &key)
{
    const auto it = shares_.find(key);
    // Removing it also takes it out of turns_, so the rotation holds only shares that have work.
    if (it != shares_.end() && it->waiting.empty() && it->running == 0) {
        shares_.erase(it);
        turns_.removeOne(key);
    }
}

void PasswordHasher::hash(quint64 owner, const QString &share, const QString &digest,
                          std::function<void(QString)> done)
{
    // The digest is converted and the cost copied here, so the worker reads nothing of this
    // object.
    const QByteArray d = normalised(digest).toLatin1();
    const Cost cost = cost_;
    // Hashing runs at priority 0; a refusal reports an empty string, the same as a failed hash.
    queue(
        owner, share, 0,
        [d, cost, done]() -> std::function<void()> {
            QString result = hash_with(cost, d);
            return [done, result] { done(result); };
        },
        [done] { done(QString()); });
}

void PasswordHasher::verify(quint64 owner, const QString &share, const QString &stored, const QString &digest,
                            std::function<void(Check)> done, int priority)
{
    // verify_now is static, so the worker uses only the copied strings; Refused means the check
    // never ran.
    queue(
        owner, share, priority,
        [stored, digest, done]() -> std::function<void()> {
            const Check result = verify_now(stored, digest) ? Check::Right : Check::Wrong;
            return [done, result] { done(result); };
        },
        [done] { done(Check::Refused); });
}

void PasswordHasher::hold(quint64 owner)
{
    // Marks the owner busy with a fresh token and no work, so may_start refuses it until release;
    // owner 0 is never held.
    if (owner != 0)
        busy_.insert(owner, std::make_shared<std::atomic_bool>(false));
}

void PasswordHasher::release(quint64 owner)
{
    // Only forgets the token; work already queued still runs and reports.
    busy_.remove(owner);
}

void PasswordHasher::drop(quint64 owner)
{
    const Token gone = busy_.take(owner);
    // Owner 0, and any owner with no token in busy_, returns here.
    if (!gone)
        return;
    // Setting the shared token makes the worker skip work not yet begun and makes finished discard
    // the report.
    gone->store(true);
    // Its waiting work leaves the queue now; running work is let finish unheard.
    for (auto it = shares_.begin(); it != shares_.end(); ++it) {
        const auto before = it->waiting.size();
        std::erase_if(it->waiting, [&](const Job &j) { return j.owner == owner; });
        const int removed = int(before - it->waiting.size());
        if (removed == 0)
            continue;
        waiting_ -= removed;
        counted_ -= removed;
        it->counted -= removed;
        dropped_ += removed;
        const QString key = it.key();
        forget_if_idle(key);
        break; // an owner has one piece of work at most
    }
}

} // namespace dk::srv
