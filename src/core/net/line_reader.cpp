#include "core/net/line_reader.h"

#include <QIODevice>

#include <cstring>

namespace dk {

void LineReader::read_from(QIODevice &device)
{
    const qint64 available = device.bytesAvailable();
    if (available <= 0)
        return;
    compact();
    const qsizetype old = buffer_.size();
    buffer_.resize(old + qsizetype(available));
    const qint64 got = device.read(buffer_.data() + old, available);
    buffer_.resize(old + qsizetype(qMax<qint64>(got, 0)));
    discard_overflow();
}

void LineReader::append(QByteArrayView bytes)
{
    compact();
    buffer_.append(bytes.data(), bytes.size());
    discard_overflow();
}

void LineReader::clear()
{
    buffer_.clear();
    start_ = scanned_ = 0;
    discarding_ = false;
    discarded_ = 0;
}

LineReader::Taken LineReader::take(QByteArrayView *line, qsizetype *dropped)
{
    const qsizetype end = next_line_end();
    if (end < 0)
        return Taken::Nothing;
    const qsizetype length = end - start_;
    *line = QByteArrayView(buffer_.constData() + start_, length);
    start_ = scanned_ = end;
    if (discarding_) {
        // The tail of an over-long line: drop it, resume at the next line.
        discarding_ = false;
        *dropped = discarded_ + length;
        discarded_ = 0;
        return Taken::Dropped;
    }
    if (limit_ > 0 && length > limit_) {
        *dropped = length;
        return Taken::Dropped;
    }
    return Taken::Line;
}

qsizetype LineReader::next_line_end()
{
    const char *data = buffer_.constData();
    const qsizetype n = buffer_.size();
    // A CR just before the scanned part may belong to a line end found now.
    qsizetype from = qMax(start_, scanned_);
    while (from < n) {
        const void *lf = std::memchr(data + from, '\n', std::size_t(n - from));
        if (!lf)
            break;
        const qsizetype at = static_cast<const char *>(lf) - data;
        if (lf_alone_ || (at > start_ && data[at - 1] == '\r'))
            return at + 1;
        from = at + 1;
    }
    scanned_ = n;
    return -1;
}

void LineReader::compact()
{
    // Drop what was taken once it is most of the buffer, so a burst of small
    // lines costs one move instead of one per line.
    if (start_ == 0)
        return;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = scanned_ = 0;
    } else if (start_ >= buffer_.size() / 2) {
        buffer_.remove(0, start_);
        scanned_ -= start_;
        start_ = 0;
    }
}

void LineReader::discard_overflow()
{
    if (limit_ <= 0 || buffered() <= limit_ || next_line_end() >= 0)
        return;
    // No line end in more than a line's worth: the line is too long. Keep the
    // last byte, which may be the CR of its line end.
    const bool keep_cr = buffer_.endsWith('\r');
    discarded_ += buffered() - (keep_cr ? 1 : 0);
    discarding_ = true;
    buffer_ = keep_cr ? QByteArray("\r") : QByteArray();
    start_ = scanned_ = 0;
}

} // namespace dk
