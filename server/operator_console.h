#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace dk::srv {

// Operator commands typed on the server's standard input, one per line.
class OperatorConsole : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<QString(const QString &line)>;
    OperatorConsole(Runner runner, QObject *parent = nullptr);

Q_SIGNALS:
    void quit_requested();

private:
    void on_readable();

    Runner runner_;
    QSocketNotifier *notifier_ = nullptr;
    QByteArray buffer_;
};

} // namespace dk::srv
