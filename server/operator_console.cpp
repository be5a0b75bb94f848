/*
 * Reads the operator's standard input whenever it becomes readable, keeps any partial line in a
 * buffer, and passes each complete, trimmed, non-empty line to the runner, printing its answer on
 * standard output. The line "quit" emits quit_requested and is not passed to the runner.
 */
#include "server/operator_console.h"

#include <QSocketNotifier>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace dk::srv {

OperatorConsole::OperatorConsole(Runner runner, QObject *parent)
    : QObject(parent)
    , runner_(std::move(runner))
{
    notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &OperatorConsole::on_readable);
}

void OperatorConsole::on_readable()
{
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
        // End of input: the server goes on without a console.
        notifier_->setEnabled(false);
        return;
    }
    buffer_.append(chunk, n);
    qsizetype nl;
    while ((nl = buffer_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(buffer_.left(nl)).trimmed();
        buffer_.remove(0, nl + 1);
        if (line.isEmpty())
            continue;
        if (line == u"quit") {
            Q_EMIT quit_requested();
            continue;
        }
        const QString answer = runner_(line);
        std::printf("%s\n", answer.toUtf8().constData());
        std::fflush(stdout);
    }
    // A line longer than 64 KiB without a newline is dropped, and its remainder then arrives as a
    // new line.
    if (buffer_.size() > 65536)
        buffer_.clear();
}

} // namespace dk::srv
