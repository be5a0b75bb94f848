#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringView>

namespace dk::srv {

// Serial numbers and passwords: drawn from the system's secure source.
inline QString random_text(int length, QStringView alphabet)
{
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet[QRandomGenerator::system()->bounded(int(alphabet.size()))];
    return out;
}

inline constexpr QStringView kSerialAlphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr QStringView kPasswordAlphabet = u"abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";

} // namespace dk::srv
