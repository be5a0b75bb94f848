// The field splitter, record lists and tagged values on arbitrary server text,
// and the byte-level splitter and record reader against them: splitting the
// raw bytes and decoding each piece must give what the text path gives.
#include "core/net/code_page.h"
#include "core/net/raw_fields.h"
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename Pieces>
QStringList decoded(const Pieces &pieces)
{
    QStringList texts;
    for (QByteArrayView p : pieces)
        texts.append(dk::from_wire(p));
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString line = dk::from_wire(bytes);
    const QStringList fields = dk::split_fields(dk::strip_line_end(line));
    if (fields.size() >= 3) {
        const int count = dk::to_int32(fields[1]).value_or(0);
        for (const QString &record : dk::read_records(count, fields[2]))
            (void)dk::split_fields(record, dk::kRecordSeparators);
    }
    (void)dk::tagged_value(line, u"avatar");
    (void)dk::to_time_of_day(line);
    (void)dk::to_decimal(line);

    const dk::RawFields raw(bytes);
    if (decoded(raw) != dk::split_fields(line))
        std::abort();
    if (decoded(dk::RawFields(bytes, dk::kRecordStops)) != dk::split_fields(line, dk::kRecordSeparators))
        std::abort();
    if (raw.count() >= 3) {
        // Counts past the records present are the interesting ones; a huge
        // count only costs time.
        const int count = int(qBound(qint64(-1), raw.number(1).value_or(0), qint64(4096)));
        if (decoded(dk::read_raw_records(count, raw.raw(2))) != dk::read_records(count, dk::from_wire(raw.raw(2))))
            std::abort();
    }
    return 0;
}
