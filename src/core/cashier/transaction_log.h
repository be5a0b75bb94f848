#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class QIODevice;

namespace dk {

// The cashier's transaction log: every line the session wrote since the log
// was last cleared, however few of them the window shows. The lines are kept
// as UTF-8 text, and every full 64 KiB of it is compressed, so a long
// session's log takes a small part of its length.
class TransactionLog {
public:
    static constexpr qsizetype kChunkBytes = 64 * 1024;

    // A line holding line breaks counts as the lines between them, as the
    // window shows it.
    void append(const QStringList &lines);
    void clear();

    qint64 line_count() const { return lines_; }
    // What the log holds in memory.
    qsizetype stored_bytes() const;

    // Every line, each ended by CR LF, in UTF-8; false when the device
    // refuses a write.
    bool write_to(QIODevice &out) const;
    QString text() const; // lines joined by "\n", for tests and views

private:
    void seal();

    QList<QByteArray> sealed_; // compressed chunks of whole lines, oldest first
    QByteArray open_;          // the newest lines, each ended by '\n'
    qint64 lines_ = 0;
};

} // namespace dk
