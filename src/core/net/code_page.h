#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace dk {

// The server speaks 8-bit text in the Windows-1252 code page. Windows hold
// Unicode, so every value crosses this boundary exactly once in each direction.

// A character that Windows-1252 cannot hold becomes "?".
QByteArray to_wire(QStringView text);
// The same into out, which has room for text.size() bytes; returns the
// number written (a surrogate pair is one byte).
qsizetype to_wire(QStringView text, char *out);

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined map to the C1 control of the same value, as Windows itself does.
QString from_wire(QByteArrayView bytes);

} // namespace dk
