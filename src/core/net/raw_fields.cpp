#include "core/net/raw_fields.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dk {

qsizetype StopBytes::find(QByteArrayView text, qsizetype from) const
{
    const char *data = text.data();
    const qsizetype n = text.size();
    qsizetype i = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time: one compare per stop byte, one mask.
    __m128i stops[kCount];
    for (std::size_t k = 0; k < kCount; ++k)
        stops[k] = _mm_set1_epi8(bytes_[k]);
    for (; i + 16 <= n; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        __m128i hit = _mm_cmpeq_epi8(chunk, stops[0]);
        for (std::size_t k = 1; k < kCount; ++k)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(chunk, stops[k]));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; i < n; ++i) {
        if (std::find(bytes_.begin(), bytes_.end(), data[i]) != bytes_.end())
            return i;
    }
    return n;
}

void RawFields::split(QByteArrayView text, const StopBytes &stops)
{
    fields_.clear();
    const char *data = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n'))
            ++i;
        const qsizetype start = i;
        for (;;) {
            i = stops.find(text, i);
            if (i >= n || (data[i] != '\'' && data[i] != '"'))
                break;
            // A quoted stretch runs to the same quote, or to the end; the
            // quotes stay in the field.
            const void *close = std::memchr(data + i + 1, data[i], std::size_t(n - i - 1));
            if (!close) {
                i = n;
                break;
            }
            i = static_cast<const char *>(close) - data + 1;
        }
        if (i > start)
            fields_.append(text.sliced(start, i - start));
        if (i >= n)
            break;
        ++i; // the stop byte
    }
}

std::optional<qint64> RawFields::number(qsizetype i) const
{
    const QByteArrayView f = raw(i);
    if (f.isEmpty() || f.front() == ' ' || f.back() == ' ')
        return std::nullopt;
    bool ok = false;
    const qint64 v = f.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QList<QByteArrayView> read_raw_records(int count, QByteArrayView payload)
{
    QList<QByteArrayView> records;
    if (count <= 0)
        return records;
    // As read_records: no payload of n bytes holds more than n / 7 whole
    // records, so a hostile count is cut there.
    const char *data = payload.data();
    const qsizetype n = payload.size();
    count = int(std::min<qint64>(count, n / 7 + 1));
    struct Marks {
        qsizetype open_end = -1;
        qsizetype close_start = -1;
    };
    std::vector<Marks> marks(std::size_t(count) + 1);
    qsizetype i = 0;
    while (i < n) {
        const void *brace = std::memchr(data + i, '{', std::size_t(n - i));
        if (!brace)
            break;
        i = static_cast<const char *>(brace) - data;
        qsizetype j = i + 1;
        const bool closing = j < n && data[j] == '/';
        if (closing)
            ++j;
        ++i;
        if (j >= n || data[j] < '1' || data[j] > '9')
            continue;
        qint64 k = 0;
        while (j < n && data[j] >= '0' && data[j] <= '9' && k <= count) {
            k = k * 10 + (data[j] - '0');
            ++j;
        }
        if (j >= n || data[j] != '}' || k > count)
            continue;
        Marks &m = marks[std::size_t(k)];
        if (closing) {
            if (m.close_start < 0)
                m.close_start = i - 1;
        } else if (m.open_end < 0) {
            m.open_end = j + 1;
        }
    }
    records.reserve(count);
    for (int k = 1; k <= count; ++k) {
        const Marks &m = marks[std::size_t(k)];
        if (m.open_end < 0 || m.close_start < m.open_end)
            records.append(QByteArrayView());
        else
            records.append(payload.sliced(m.open_end, m.close_start - m.open_end));
    }
    return records;
}

} // namespace dk
