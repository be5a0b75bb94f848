#include "server/net/receive.h"

#include <array>
#include <cerrno>

#include <sys/socket.h>

namespace dk::srv {
namespace {

// What one read takes from the system at most: a reader that reads only as
// it handles lines holds a sender back through TCP, not through its memory.
constexpr qsizetype kReadChunk = 64 * 1024;

} // namespace

Received receive_into(int descriptor, LineReader &reader)
{
    std::array<char, kReadChunk> block;
    for (;;) {
        const ssize_t got = ::recv(descriptor, block.data(), block.size(), MSG_DONTWAIT);
        if (got > 0) {
            reader.append(QByteArrayView(block.data(), qsizetype(got)));
            return Received::Some;
        }
        if (got == 0) {
            errno = 0;
            return Received::Closed;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Received::Nothing;
        return Received::Closed;
    }
}

} // namespace dk::srv
