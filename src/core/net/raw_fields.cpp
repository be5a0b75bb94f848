/*
 * Splits the raw bytes of a line into fields and pulls numbered records out of a payload, scanning
 * for stop bytes as fast as the CPU allows. StopBytes::find tries a 64-byte AVX2 pass when the
 * running CPU has it, hands the unfinished tail to a 16-byte SSE2 pass, and ends with a byte loop;
 * each tier starts where the previous one stopped. RawFields::split walks the fields with find and
 * steps over quoted stretches. read_raw_records indexes the "{k}" and "{/k}" marks in a single
 * pass.
 */
#include "core/net/raw_fields.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace dk {
namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Defined only for x86-64 GCC-compatible builds, so that find compiles in the wide pass; using
// that pass also waits on kHasWideScan at run time.
#define DK_WIDE_SCAN 1

// The bytes of v that are stop bytes are non-zero: each byte's two halves
// look up a bit in two 16-byte tables (one shuffle each), whatever the
// number of stop bytes.
__attribute__((target("avx2"))) inline __m256i stop_hits(__m256i v, __m256i low, __m256i high)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i l = _mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble));
    // The 16-bit shift carries bits across byte boundaries, so the mask keeps only each byte's own
    // high half. It also keeps the shuffle index's top bit clear, which would otherwise zero that
    // lane.
    const __m256i h = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    return _mm256_and_si256(l, h);
}

// 64 bytes a step. Returns the position of the first stop byte, or -i - 1
// when there is none before i (where fewer than 64 bytes remain).
__attribute__((target("avx2"))) qsizetype find_wide(const char *data, qsizetype i, qsizetype n,
                                                    const std::uint8_t *low_table, const std::uint8_t *high_table)
{
    const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(low_table)));
    const __m256i high = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(high_table)));
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 64 <= n; i += 64) {
        const __m256i a = stop_hits(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i)), low, high);
        const __m256i b = stop_hits(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i + 32)), low, high);
        const __m256i any = _mm256_or_si256(a, b);
        if (_mm256_testz_si256(any, any))
            continue;
        // Comparing with zero marks the bytes that are not hits. Inverting the movemask leaves one
        // bit per hit, and the lowest set bit is the first hit in a.
        const auto mask_a = unsigned(~_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, zero)));
        if (mask_a)
            return i + __builtin_ctz(mask_a);
        // Reached only when a has no hit, so b must hold one and its mask is non-zero for ctz.
        return i + 32 + __builtin_ctz(unsigned(~_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, zero))));
    }
    // The resume point is encoded as a negative so that 0 stays a valid hit position: i = 128
    // returns -129, which find turns back into 128.
    return -i - 1;
}

// Evaluated once during static initialization; __builtin_cpu_init must run before
// __builtin_cpu_supports in such an initializer.
const bool kHasWideScan = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

} // namespace

qsizetype StopBytes::find(QByteArrayView text, qsizetype from) const
{
    const char *data = text.data();
    const qsizetype n = text.size();
    qsizetype i = from;
#if defined(DK_WIDE_SCAN)
    // The wide pass needs at least 64 bytes; shorter text goes straight to the narrower passes.
    if (kHasWideScan && n - i >= 64) {
        const qsizetype at = find_wide(data, i, n, low_.data(), high_.data());
        if (at >= 0)
            return at;
        i = -at - 1;
    }
#endif
#if defined(__SSE2__)
    // Sixteen bytes at a time: one compare per stop byte, one mask.
    __m128i stops[kCount];
    // bytes_ always holds kCount entries, padding repeats included, so this loop and the compare
    // loop have a fixed length.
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
    // Finishes the fewer than 16 bytes left over, or the whole text when SSE2 is absent.
    for (; i < n; ++i) {
        if (std::find(bytes_.begin(), bytes_.end(), data[i]) != bytes_.end())
            return i;
    }
    // The not-found answer is n rather than -1, so callers treat the end of the text like a stop
    // byte.
    return n;
}

void RawFields::split(QByteArrayView text, const StopBytes &stops)
{
    fields_.clear();
    const char *data = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        // Only space, CR and LF are skipped at the start of a field; blanks inside or at the end
        // of a field stay.
        while (i < n && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n'))
            ++i;
        const qsizetype start = i;
        for (;;) {
            i = stops.find(text, i);
            // Looping past each quoted stretch means that separators inside quotes do not end the
            // field.
            if (i >= n || (data[i] != '\'' && data[i] != '"'))
                break;
            // A quoted stretch runs to the same quote, or to the end; the
            // quotes stay in the field.
            const void *close = std::memchr(data + i + 1, data[i], std::size_t(n - i - 1));
            if (!close) {
                i = n;
                break;
            }
            // Resume just after the closing quote, which stays in the field.
            i = static_cast<const char *>(close) - data + 1;
        }
        // Empty fields are not stored, so two separators in a row, or a separator after only
        // blanks, add nothing and shift no index.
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
    // A space at either edge is refused here rather than left to the conversion; base 10 means
    // "010" reads as 10.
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
    // Worked example: a 70-byte payload allows 70 / 7 + 1 = 11 records, so a count of 1000 becomes
    // 11.
    count = int(std::min<qint64>(count, n / 7 + 1));
    struct Marks {
        qsizetype open_end = -1;
        qsizetype close_start = -1;
    };
    // Indexed by k directly, so slot 0 is never used.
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
        // A mark number must start with a digit from 1 to 9, so "{0}" and "{01}" are never marks.
        if (j >= n || data[j] < '1' || data[j] > '9')
            continue;
        qint64 k = 0;
        // Digit reading stops once k exceeds count, which keeps k from overflowing on a long run
        // of digits; such a mark is then refused below.
        while (j < n && data[j] >= '0' && data[j] <= '9' && k <= count) {
            k = k * 10 + (data[j] - '0');
            ++j;
        }
        if (j >= n || data[j] != '}' || k > count)
            continue;
        // Only the first opening mark and the first closing mark of each number are kept; later
        // duplicates are ignored.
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
        // A missing mark, or a closing mark that starts before the opening mark ends, gives an
        // empty record. This keeps each position in the list matched to its number k.
        if (m.open_end < 0 || m.close_start < m.open_end)
            records.append(QByteArrayView());
        else
            records.append(payload.sliced(m.open_end, m.close_start - m.open_end));
    }
    return records;
}

} // namespace dk
