#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace dk::srv {

// Avatars travel as text: 6 bits per character, most significant bits
// first, over the alphabet 0-9 A-Z a-z + /, without padding.
QString encode_avatar(const QByteArray &bytes);
// Stops at the first character outside the alphabet; leftover bits are dropped.
QByteArray decode_avatar(QStringView text);
// MD5 as 32 upper-case hexadecimal digits.
QString avatar_digest(const QByteArray &bytes);

} // namespace dk::srv
