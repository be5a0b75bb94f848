#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace dk {

// Requests travel enciphered: plain line (Windows-1252) -> padding -> Blowfish
// counter mode -> Base64. Responses and broadcasts travel as plain text.

// Appends c = 8 - (n mod 8) bytes of value c, so a full block is added to a
// line that is already a multiple of 8. An empty line stays empty.
QByteArray pad_request(QByteArrayView plain);

// The Base64 text of one request line, without the line end (with it when
// asked: one allocation for what the socket is handed).
QByteArray encode_request_bytes(QByteArrayView plain, bool line_end = false);
QByteArray encode_request(QStringView plain, bool line_end = false);

enum class DecodeError { None, BadBase64, BadLength, BadPadding };

struct DecodedRequest {
    QByteArray bytes; // plain line in the wire code page
    DecodeError error = DecodeError::None;
    bool ok() const { return error == DecodeError::None; }
    QString text() const;
};

// The inverse, for the server side: rejects anything that is not exactly
// what encode_request produces (bad Base64, a length that is not a whole
// number of blocks, padding bytes that do not agree).
DecodedRequest decode_request(QByteArrayView armoured);

QString describe(DecodeError error);

} // namespace dk
