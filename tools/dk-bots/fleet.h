#pragma once

#include "tally.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class QProcess;

namespace dk::bots {

// Spreads the bots over several processes of this program, so that every
// core works, and merges what they measured. Each child runs its share with
// --tally and prints its figures as one JSON line when it ends.
class Fleet : public QObject {
    Q_OBJECT
public:
    // counts[i] bots run in child i, with the arguments child_arguments(i).
    Fleet(const QList<int> &counts, const std::function<QStringList(int)> &child_arguments,
          QObject *parent = nullptr);
    ~Fleet() override;
    void start();
    // The merged figures; failed children count as failures.
    const Tally &tally() const { return tally_; }

Q_SIGNALS:
    void done();

private:
    void child_finished(int index);

    QList<int> counts_;
    QList<QProcess *> children_;
    std::function<QStringList(int)> child_arguments_;
    Tally tally_;
    int running_ = 0;
};

} // namespace dk::bots
