// The server side of the request codec: any bytes a client may send.
#include "core/net/wire_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView wire(reinterpret_cast<const char *>(data), qsizetype(size));
    const dk::DecodedRequest decoded = dk::decode_request(wire);
    if (decoded.ok()) {
        // What decodes must encode back to the same plain bytes.
        const dk::DecodedRequest again = dk::decode_request(dk::encode_request_bytes(decoded.bytes));
        if (!again.ok() || again.bytes != decoded.bytes)
            __builtin_trap();
    }
    return 0;
}
