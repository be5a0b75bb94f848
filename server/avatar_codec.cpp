/*
 * Turns avatar bytes into text at six bits per character and back, and gives the MD5 digest of the
 * bytes. The encoder and decoder each push bits into a shift buffer and emit whole units from its
 * top; digit_value is the inverse of the kAlphabet lookup.
 */
#include "server/avatar_codec.h"

#include <QCryptographicHash>

namespace dk::srv {
namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";

int digit_value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'Z')
        return 10 + (u - u'A');
    if (u >= u'a' && u <= u'z')
        return 36 + (u - u'a');
    if (u == u'+')
        return 62;
    if (u == u'/')
        return 63;
    return -1;
}

} // namespace

QString encode_avatar(const QByteArray &bytes)
{
    QString out;
    // Enough for every character, rounding up: 2 bytes are 16 bits, which become 3 characters.
    out.reserve((bytes.size() * 8 + 5) / 6);
    quint32 buffer = 0;
    int bits = 0;
    for (char ch : bytes) {
        // Only the low bits are ever read, so bits shifted out of the unsigned buffer do no harm.
        buffer = (buffer << 8) | quint8(ch);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += QLatin1Char(kAlphabet[(buffer >> bits) & 0x3F]);
        }
    }
    // The last partial group is padded with zero bits on the right: one byte 0xFF gives 63, "/",
    // then 0x30, "m".
    if (bits > 0)
        out += QLatin1Char(kAlphabet[(buffer << (6 - bits)) & 0x3F]);
    return out;
}

QByteArray decode_avatar(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 6 / 8);
    quint32 buffer = 0;
    int bits = 0;
    for (QChar c : text) {
        const int v = digit_value(c);
        if (v < 0)
            break;
        buffer = (buffer << 6) | quint32(v);
        bits += 6;
        // Decoding "/m" gives 63 and 48, which build 12 bits; the top 8 give 0xFF and the
        // remaining 4 are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += char((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

QString avatar_digest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace dk::srv
