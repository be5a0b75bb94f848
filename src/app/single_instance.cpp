#include "app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace dk {

namespace {
constexpr char kRaise[] = "raise\n";

// A folder of this user's that no one else can enter or change.
bool private_folder(const QString &path, bool tighten)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return tighten && ::chmod(name.constData(), 0700) == 0;
}

} // namespace

QString user_runtime_folder(const QString &xdg_runtime_dir, const QString &temp_folder)
{
    if (!xdg_runtime_dir.isEmpty() && QDir::isAbsolutePath(xdg_runtime_dir) &&
        private_folder(xdg_runtime_dir, false))
        return QDir::cleanPath(xdg_runtime_dir);
    if (temp_folder.isEmpty())
        return {};
    // Someone else may have made this name first, or left a link there: the
    // folder is used only when it is ours.
    const QString fallback = QDir::cleanPath(temp_folder + QStringLiteral("/dk-roulette-%1").arg(::geteuid()));
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    return private_folder(fallback, true) ? fallback : QString();
}

QString user_runtime_folder()
{
    return user_runtime_folder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
}

SingleInstance::SingleInstance(QString key, QString folder, QObject *parent)
    : QObject(parent)
    , key_(std::move(key))
    , folder_(std::move(folder))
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
    return folder_.isEmpty() ? QString() : folder_ + u'/' + key_ + QStringLiteral(".lock");
}

QString SingleInstance::socket_name() const
{
    return folder_.isEmpty() ? QString() : folder_ + u'/' + key_ + QStringLiteral(".socket");
}

bool SingleInstance::acquire()
{
    if (lock_ && lock_->isLocked())
        return true;
    if (folder_.isEmpty())
        return true;
    lock_ = std::make_unique<QLockFile>(lock_file_name());
    // Only a lock whose owner is gone is stale, however old it is.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            lock_.reset();
            return false;
        }
        // A lock that cannot even be created must not keep the player out.
        lock_.reset();
        return true;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by a crashed copy would block listening; the lock
    // says that copy is gone.
    QLocalServer::removeServer(socket_name());
    server_->listen(socket_name());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->read(64).contains("raise"))
                    Q_EMIT raise_requested();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::ask_first_to_raise(int timeout_ms)
{
    if (folder_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socket_name());
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(kRaise);
    const bool ok = socket.waitForBytesWritten(timeout_ms);
    socket.disconnectFromServer();
    return ok;
}

} // namespace dk
