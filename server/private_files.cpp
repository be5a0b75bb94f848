/*
 * Reads and writes the operator's secret files through raw POSIX descriptors, so the checks on a
 * file and the reading of it act on the same opened file. Descriptor closes its descriptor when it
 * goes out of scope, so every early return in both functions leaves nothing open. why turns errno
 * into the reason used in each error text.
 */
#include "server/private_files.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::srv {
namespace {

QString why(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<QByteArray> read_private_file(const QString &path, qsizetype max_bytes, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps the open of a FIFO
    // from waiting for a writer before the plain-file check below rejects it.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, why(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = QStringLiteral("%1 is not a plain file").arg(path);
        return std::nullopt;
    }
    // Any group or other bit fails, even one that only grants reading: mode 0640 is refused and
    // reported as 0640, while 0600 and 0400 pass.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *error = QStringLiteral("%1 may be read or changed by other users (mode %2); chmod 600 it")
                     .arg(path)
                     .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
        return std::nullopt;
    }
    QByteArray bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = QStringLiteral("%1: %2").arg(path, why(errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(chunk, n);
        // Checked after each chunk, so at most max_bytes plus one chunk is held before the read
        // gives up.
        if (bytes.size() > max_bytes) {
            *error = QStringLiteral("%1 is longer than %2 bytes").arg(path).arg(max_bytes);
            return std::nullopt;
        }
    }
    // Strips every trailing CR and LF, so a token saved as "abc\r\n" reads as "abc".
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}

bool write_private_file(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    // An older file keeps its mode through O_CREAT: set it.
    if (fd.get() < 0 || ::fchmod(fd.get(), 0600) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, why(errno));
        return false;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = QStringLiteral("%1: %2").arg(path, why(errno));
            return false;
        }
        written += n;
    }
    // The data must reach the disk before true is returned, so a failing fsync counts as a failed
    // write.
    if (::fsync(fd.get()) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, why(errno));
        return false;
    }
    return true;
}

} // namespace dk::srv
