// The socket's line framing: a stream cut into reads at arbitrary points must
// give the same lines, and the same over-long lines reported with the same
// lengths, as one plain cut of the whole stream. The first byte picks the
// line end (CR LF for the client, LF alone for the server), a limit small
// enough for short inputs to reach the over-long path, and the read sizes.
#include "core/net/line_reader.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Piece {
    bool dropped;
    QByteArray line;  // with its line end
    qsizetype length; // dropped: the whole length
    bool operator==(const Piece &) const = default;
};

QList<Piece> cut_whole(QByteArrayView stream, qsizetype limit, bool lf_alone)
{
    QList<Piece> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        if (stream[i] != '\n' || (!lf_alone && (i == start || stream[i - 1] != '\r')))
            continue;
        const qsizetype length = i + 1 - start;
        if (limit > 0 && length > limit)
            pieces.append({true, {}, length});
        else
            pieces.append({false, stream.sliced(start, length).toByteArray(), 0});
        start = i + 1;
    }
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const bool lf_alone = mode & 0x40;
    const qsizetype limit = (mode & 0x80) ? 0 : qsizetype(mode & 0x3f) + 2;
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    dk::LineReader reader(limit, lf_alone ? dk::LineReader::LineEnd::Lf : dk::LineReader::LineEnd::CrLf);
    QList<Piece> got;
    // Read sizes from a small generator seeded by the mode byte, 1 to 17 bytes.
    std::uint32_t state = mode * 2654435761u + 1;
    for (qsizetype at = 0; at < stream.size();) {
        state = state * 1664525u + 1013904223u;
        const qsizetype n = qMin<qsizetype>(qsizetype(state >> 28) + 1, stream.size() - at);
        reader.append(stream.sliced(at, n));
        at += n;
        reader.take_lines([&](QByteArrayView line) { got.append({false, line.toByteArray(), 0}); },
                          [&](qsizetype length) { got.append({true, {}, length}); });
        if (state & 1)
            reader.compact();
    }
    if (got != cut_whole(stream, limit, lf_alone))
        std::abort();
    return 0;
}
