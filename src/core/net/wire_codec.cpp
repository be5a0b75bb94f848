/*
 * Turns plain request text into armoured lines and back. Encoding pads the text to whole 8-byte
 * blocks, XORs the cipher's per-line keystream onto it, and applies raw Base64, optionally
 * followed by CR LF. Both encoders copy the plain bytes into a stack-sized block with 8 spare
 * bytes, which armour pads in place. decode_request reverses the steps and reports the first check
 * that fails.
 */
#include "core/net/wire_codec.h"

#include "core/net/code_page.h"
#include "core/net/request_cipher.h"

#include <QVarLengthArray>

#include <nettle/base64.h>

#include <cstring>

namespace dk {

QByteArray pad_request(QByteArrayView plain)
{
    if (plain.isEmpty())
        return {};
    // The pad count runs from 1 to 8 and is never 0: 13 bytes get three bytes of value 3, and 16
    // bytes get a whole block of 8s, so the last byte always tells how much to strip.
    const int c = 8 - int(plain.size() % 8);
    QByteArray padded;
    padded.reserve(plain.size() + c);
    padded.append(plain.data(), plain.size());
    padded.append(c, char(c));
    return padded;
}

namespace {

// Pads, enciphers and armours the m plain bytes at the start of block, which
// has room for the padding.
QByteArray armour(char *block, qsizetype m, bool line_end)
{
    // An empty request produces no cipher text, only the line end when one is asked for.
    if (m == 0)
        return line_end ? QByteArray("\r\n") : QByteArray();
    const int c = 8 - int(m % 8);
    std::memset(block + m, c, std::size_t(c));
    const qsizetype padded = m + c;
    auto *bytes = reinterpret_cast<std::uint8_t *>(block);
    RequestCipher::instance().apply(bytes, std::size_t(padded));
    // The raw Base64 length of the padded bytes; the output gets two more bytes when CR LF is
    // appended.
    const qsizetype armoured = BASE64_ENCODE_RAW_LENGTH(padded);
    QByteArray out(armoured + (line_end ? 2 : 0), Qt::Uninitialized);
    base64_encode_raw(out.data(), std::size_t(padded), bytes);
    if (line_end) {
        out[armoured] = '\r';
        out[armoured + 1] = '\n';
    }
    return out;
}

} // namespace

QByteArray encode_request_bytes(QByteArrayView plain, bool line_end)
{
    QVarLengthArray<char, 1024> block(plain.size() + 8);
    if (!plain.isEmpty())
        std::memcpy(block.data(), plain.data(), std::size_t(plain.size()));
    return armour(block.data(), plain.size(), line_end);
}

QByteArray encode_request(QStringView plain, bool line_end)
{
    QVarLengthArray<char, 1024> block(plain.size() + 8);
    // to_wire writes the encoded bytes into block and returns their count, which armour takes as
    // the plain length.
    return armour(block.data(), to_wire(plain, block.data()), line_end);
}

QString DecodedRequest::text() const
{
    return from_wire(bytes);
}

DecodedRequest decode_request(QByteArrayView armoured)
{
    DecodedRequest out;
    auto decoded = QByteArray::fromBase64Encoding(armoured.toByteArray(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        out.error = DecodeError::BadBase64;
        return out;
    }
    QByteArray data = std::move(decoded.decoded);
    // Cipher text must be whole blocks. An empty result is refused too, since any padded request
    // holds at least one block.
    if (data.isEmpty() || data.size() % 8 != 0) {
        out.error = DecodeError::BadLength;
        return out;
    }
    RequestCipher::instance().apply(data);
    // The last deciphered byte is the pad count, and every one of the last c bytes must equal it
    // before they are chopped.
    const int c = static_cast<unsigned char>(data.back());
    if (c < 1 || c > 8) {
        out.error = DecodeError::BadPadding;
        return out;
    }
    for (qsizetype i = data.size() - c; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != c) {
            out.error = DecodeError::BadPadding;
            return out;
        }
    }
    data.chop(c);
    out.bytes = std::move(data);
    return out;
}

QString describe(DecodeError error)
{
    switch (error) {
    case DecodeError::None: return QStringLiteral("ok");
    case DecodeError::BadBase64: return QStringLiteral("bad Base64");
    case DecodeError::BadLength: return QStringLiteral("not a whole number of cipher blocks");
    case DecodeError::BadPadding: return QStringLiteral("bad padding");
    }
    return {};
}

} // namespace dk
