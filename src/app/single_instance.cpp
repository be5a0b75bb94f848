#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace dk {

namespace {
constexpr char kRaise[] = "raise\n";
}

SingleInstance::SingleInstance(QString key, QObject *parent)
    : QObject(parent)
    , key_(std::move(key))
{
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
    if (lock_)
        lock_->unlock();
}

QString SingleInstance::lock_file_name() const
{
    return QDir::temp().absoluteFilePath(key_ + QStringLiteral(".lock"));
}

bool SingleInstance::acquire()
{
    if (lock_ && lock_->isLocked())
        return true;
    lock_ = std::make_unique<QLockFile>(lock_file_name());
    // Only a lock whose owner is gone is stale, however old it is.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            lock_.reset();
            return false;
        }
        // A lock that cannot even be created (no temporary folder) must not
        // keep the player out.
        lock_.reset();
        return true;
    }
    server_ = new QLocalServer(this);
    // A socket left behind by a crashed copy would block listening.
    QLocalServer::removeServer(key_);
    server_->listen(key_);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("raise"))
                    Q_EMIT raise_requested();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::ask_first_to_raise(int timeout_ms)
{
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(kRaise);
    const bool ok = socket.waitForBytesWritten(timeout_ms);
    socket.disconnectFromServer();
    return ok;
}

} // namespace dk
