// Avatar pictures come from other players through the server.
#include "core/account/avatar_codec.h"
#include "core/account/jpeg_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)dk::decode_jpeg(bytes, 4'000'000);
    (void)dk::decode_avatar_text(QString::fromLatin1(bytes));
    return 0;
}
