/*
 * Stores the log as UTF-8 lines in an open buffer, and compresses that buffer into a sealed chunk
 * once it reaches kChunkBytes. Readers decompress the chunks oldest first and then add the open
 * buffer. A seal happens only after a line's '\n', so every chunk holds whole lines.
 */
#include "core/cashier/transaction_log.h"

#include <QIODevice>

namespace dk {

namespace {

QByteArray with_crlf(QByteArray text)
{
    // Stored lines end in '\n'; CR LF is added only when writing.
    return text.replace('\n', QByteArrayView("\r\n"));
}

} // namespace

void TransactionLog::append(const QStringList &lines)
{
    for (const QString &line : lines) {
        QByteArray bytes = line.toUtf8();
        // A bare CR would end a line in some readers and not in others.
        bytes.replace("\r\n", "\n").replace('\r', '\n');
        // A line holding n breaks counts as n + 1 lines: "a\nb" adds 2.
        lines_ += bytes.count('\n') + 1;
        open_ += bytes;
        open_ += '\n';
        // The check comes after each whole line, so a chunk can exceed 64 KiB by up to one line.
        if (open_.size() >= kChunkBytes)
            seal();
    }
}

void TransactionLog::seal()
{
    sealed_.append(qCompress(open_));
    open_.clear();
    // squeeze releases the buffer's memory, which lowers stored_bytes because that counts
    // capacity.
    open_.squeeze();
}

void TransactionLog::clear()
{
    sealed_.clear();
    open_.clear();
    open_.squeeze();
    lines_ = 0;
}

qsizetype TransactionLog::stored_bytes() const
{
    // Counts the open buffer's capacity rather than its size, since that is the memory it actually
    // holds.
    qsizetype bytes = open_.capacity();
    for (const QByteArray &chunk : sealed_)
        bytes += chunk.size();
    return bytes;
}

bool TransactionLog::write_to(QIODevice &out) const
{
    for (const QByteArray &chunk : sealed_) {
        const QByteArray text = with_crlf(qUncompress(chunk));
        // Stops at the first short write, so later chunks are not written after a failure.
        if (out.write(text) != text.size())
            return false;
    }
    const QByteArray text = with_crlf(open_);
    return out.write(text) == text.size();
}

QString TransactionLog::text() const
{
    QByteArray all;
    for (const QByteArray &chunk : sealed_)
        all += qUncompress(chunk);
    all += open_;
    // Drops the final '\n' so the lines are joined rather than ended. On an empty log chop does
    // nothing.
    all.chop(1);
    return QString::fromUtf8(all);
}

} // namespace dk
