#pragma once

#include <QTcpServer>

namespace dk::srv {

// Accepts connections and hands their descriptors on as they come, without
// Qt's socket objects: a session reads and writes its descriptor itself, so
// an idle connection keeps no read or write blocks of its own.
class Listener : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

Q_SIGNALS:
    void accepted(qintptr descriptor);

protected:
    void incomingConnection(qintptr descriptor) override { Q_EMIT accepted(descriptor); }
};

} // namespace dk::srv
