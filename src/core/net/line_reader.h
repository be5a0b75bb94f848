#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace dk {

// Cuts the bytes a socket delivers into lines that end in CR LF (or, for a
// lenient reader, LF alone), on the raw bytes: a memchr for each line end,
// and a partial line is never scanned twice. A line longer than the limit
// (its line end included) is discarded up to its line end and reported once
// with its whole length.
class LineReader {
public:
    enum class LineEnd { CrLf, Lf };

    // limit 0: no limit.
    explicit LineReader(qsizetype limit = 0, LineEnd end = LineEnd::CrLf)
        : limit_(limit)
        , lf_alone_(end == LineEnd::Lf)
    {
    }

    // Appends everything the device holds, without an intermediate copy.
    // Lines taken earlier are no longer valid afterwards.
    void read_from(QIODevice &device);
    void append(QByteArrayView bytes);

    enum class Taken { Nothing, Line, Dropped };
    // Takes the next complete line: Line with the line (its line end
    // included, valid until the next read_from or append), Dropped with the
    // whole length of a line over the limit, or Nothing.
    Taken take(QByteArrayView *line, qsizetype *dropped);
    bool has_line() { return next_line_end() >= 0; }

    // Takes every complete line: on_line(QByteArrayView) for each, and
    // on_dropped(qsizetype length) for each one over the limit.
    template <typename OnLine, typename OnDropped>
    void take_lines(OnLine &&on_line, OnDropped &&on_dropped)
    {
        QByteArrayView line;
        qsizetype dropped = 0;
        for (;;) {
            switch (take(&line, &dropped)) {
            case Taken::Nothing:
                return;
            case Taken::Line:
                on_line(line);
                break;
            case Taken::Dropped:
                on_dropped(dropped);
                break;
            }
        }
    }

    // Bytes received and not yet taken as lines.
    qsizetype buffered() const { return buffer_.size() - start_; }
    void clear();
    // Frees the lines already taken (all the memory once every line is
    // taken), so a reader that waits for its next line holds next to nothing.
    void compact();

private:
    qsizetype next_line_end();
    void discard_overflow();

    qsizetype limit_;
    bool lf_alone_;
    QByteArray buffer_;
    qsizetype start_ = 0;   // the first byte not yet taken
    qsizetype scanned_ = 0; // no line end lies before this position
    bool discarding_ = false;
    qsizetype discarded_ = 0;
};

} // namespace dk
