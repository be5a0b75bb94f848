// The field splitter, record lists and tagged values on arbitrary server text.
#include "core/net/code_page.h"
#include "core/net/wire_text.h"
#include "core/net/wire_values.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString line = dk::from_wire(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QStringList fields = dk::split_fields(dk::strip_line_end(line));
    if (fields.size() >= 3) {
        const int count = dk::to_int32(fields[1]).value_or(0);
        for (const QString &record : dk::read_records(count, fields[2]))
            (void)dk::split_fields(record, dk::kRecordSeparators);
    }
    (void)dk::tagged_value(line, u"avatar");
    (void)dk::to_time_of_day(line);
    (void)dk::to_decimal(line);
    return 0;
}
