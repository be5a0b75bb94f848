#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace dk {

// The largest avatar file the server takes: its download (ceil(8n/6)
// characters) must stay within what a client reads of one line.
inline constexpr qsizetype kMaxAvatarBytes = 48'000;

// Avatar pictures travel as text: 6 bits per character, most significant
// first, alphabet "0-9A-Za-z+/", no padding (n bytes give ceil(8n/6) chars).
QString encode_avatar_text(QByteArrayView bytes);
// Stops at the first character outside the alphabet; leftover bits (fewer
// than 8) are dropped.
QByteArray decode_avatar_text(QStringView text);

// MD5 of the bytes as 32 upper-case hexadecimal digits: the avatar digest and
// the password digest alike.
QString md5_digest(QByteArrayView bytes);

} // namespace dk
