/*
 * Starts one child process of this same program for each entry of counts, each with its own
 * arguments. As each child exits, its final JSON line is folded into one tally. Stderr is
 * forwarded, while stdout is read only at the end. done() fires once every child has finished or
 * failed to start.
 */
#include "fleet.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>

namespace dk::bots {

Fleet::Fleet(const QList<int> &counts, const std::function<QStringList(int)> &child_arguments, QObject *parent)
    : QObject(parent)
    , counts_(counts)
    , child_arguments_(child_arguments)
{
    tally_.processes = int(counts.size());
    for (int i = 0; i < counts.size(); ++i) {
        auto *child = new QProcess(this);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(child, &QProcess::finished, this, [this, i] { child_finished(i); });
        // A child that never starts emits errorOccurred but not finished, so it is counted here;
        // other errors are left for finished.
        connect(child, &QProcess::errorOccurred, this, [this, i](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                child_finished(i);
        });
        children_.append(child);
    }
}

Fleet::~Fleet()
{
    // Never leave bots behind: a child still running goes with us.
    for (QProcess *child : std::as_const(children_)) {
        if (child->state() != QProcess::NotRunning) {
            child->kill();
            // The child is killed, then waited on for up to two seconds, so that it is reaped
            // before its QProcess goes.
            child->waitForFinished(2000);
        }
    }
}

void Fleet::start()
{
    running_ = int(children_.size());
    for (int i = 0; i < children_.size(); ++i)
        children_[i]->start(QCoreApplication::applicationFilePath(), child_arguments_(i));
}

void Fleet::child_finished(int index)
{
    QProcess *child = children_[index];
    // Only the last line of stdout is parsed. A child that printed nothing or ended without JSON
    // falls to the else branch.
    const QList<QByteArray> lines = child->readAllStandardOutput().trimmed().split('\n');
    const QJsonDocument doc = QJsonDocument::fromJson(lines.last());
    if (doc.isObject()) {
        // The process count set at construction is restored after the merge, so it stays the
        // number of children launched.
        const int processes = tally_.processes;
        tally_.merge(Tally::from_json(doc.object()));
        tally_.processes = processes;
    } else {
        // A child without figures counts all its bots as both run and failed; with counts[2] = 50,
        // process 2 adds 50 to each.
        tally_.bots += counts_[index];
        tally_.failed += counts_[index];
        tally_.failures.append(QStringLiteral("process %1 ended without its figures (%2): its %3 bots count as failed")
                                   .arg(index)
                                   .arg(child->errorString())
                                   .arg(counts_[index]));
    }
    if (--running_ == 0)
        Q_EMIT done();
}

} // namespace dk::bots
