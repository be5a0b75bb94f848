#pragma once

#include "server/net/accept_backoff.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace dk::srv {

// Accepts connections and hands their descriptors on as they come, without
// Qt's socket objects: a session reads and writes its descriptor itself, so
// an idle connection keeps no read or write blocks of its own.
//
// It owns its accept loop rather than deriving from QTcpServer: out of
// descriptors, QTcpServer pauses accepting for good (one failed accept, then
// nothing), so after a flood the port stayed deaf. Here the listener rests
// and tries again (AcceptBackoff), and serves new players as soon as
// descriptors are free. The member names are QTcpServer's, which it replaces.
class Listener : public QObject {
    Q_OBJECT
public:
    explicit Listener(QObject *parent = nullptr);
    ~Listener() override;

    // Connections the system queues before they are accepted.
    void setListenBacklogSize(int size) { backlog_ = size; }
    bool listen(const QHostAddress &address, quint16 port);
    bool isListening() const { return descriptor_ >= 0; }
    quint16 serverPort() const { return port_; }
    QString errorString() const { return error_; }
    void close();

    // Accepting is resting after a failure.
    bool resting() const;

Q_SIGNALS:
    // A connected, non-blocking descriptor; the receiver owns it.
    void accepted(qintptr descriptor);

private:
    void accept_waiting();
    void rest(int error);

    int descriptor_ = -1;
    int backlog_ = 128;
    quint16 port_ = 0;
    QString error_;
    QSocketNotifier *notifier_ = nullptr;
    QTimer *rest_timer_ = nullptr;
    AcceptBackoff backoff_;
};

} // namespace dk::srv
