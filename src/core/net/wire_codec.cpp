#include "core/net/wire_codec.h"

#include "core/net/code_page.h"
#include "core/net/request_cipher.h"

namespace dk {

QByteArray pad_request(QByteArrayView plain)
{
    if (plain.isEmpty())
        return {};
    const int c = 8 - int(plain.size() % 8);
    QByteArray padded;
    padded.reserve(plain.size() + c);
    padded.append(plain.data(), plain.size());
    padded.append(c, char(c));
    return padded;
}

QByteArray encode_request_bytes(QByteArrayView plain)
{
    QByteArray data = pad_request(plain);
    if (data.isEmpty())
        return {};
    RequestCipher::instance().apply(data);
    return data.toBase64();
}

QByteArray encode_request(QStringView plain)
{
    return encode_request_bytes(to_wire(plain));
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
    if (data.isEmpty() || data.size() % 8 != 0) {
        out.error = DecodeError::BadLength;
        return out;
    }
    RequestCipher::instance().apply(data);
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
