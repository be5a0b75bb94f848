/*
 * Converts avatar bytes to and from a 6-bit text coding, using a running bit buffer in each
 * direction. The reverse lookup table is built at compile time from the same alphabet.
 */
#include "core/account/avatar_codec.h"

#include <QCryptographicHash>

#include <array>

namespace dk {
namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";

constexpr std::array<signed char, 128> make_values()
{
    // Entries stay -1 for the ASCII characters outside the alphabet.
    std::array<signed char, 128> v{};
    for (auto &x : v)
        x = -1;
    for (int i = 0; i < 64; ++i)
        v[std::size_t(kAlphabet[i])] = static_cast<signed char>(i);
    return v;
}
constexpr std::array<signed char, 128> kValues = make_values();

} // namespace

QString encode_avatar_text(QByteArrayView bytes)
{
    QString out;
    out.reserve((bytes.size() * 8 + 5) / 6);
    quint32 buffer = 0;
    int bits = 0;
    for (char c : bytes) {
        // Only the low bits counters matter; older bits shifting out of the 32-bit buffer are
        // never read. One byte 0xFF gives index 63 ("/"), then the last 2 bits padded with zeros
        // give index 48 ("m").
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.append(QLatin1Char(kAlphabet[(buffer >> bits) & 0x3F]));
        }
    }
    if (bits > 0)
        out.append(QLatin1Char(kAlphabet[(buffer << (6 - bits)) & 0x3F]));
    return out;
}

QByteArray decode_avatar_text(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 6 / 8);
    quint32 buffer = 0;
    int bits = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        // Ends decoding quietly; bytes so far are kept.
        if (c >= 128 || kValues[c] < 0)
            break;
        buffer = (buffer << 6) | quint32(kValues[c]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

QString md5_digest(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace dk
