#pragma once

#include <QDateTime>
#include <QString>

namespace dk::srv {

// Records carry local time, the time the players' dates are picked in.
inline QString stamp_text(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
inline QString now_text()
{
    return stamp_text(QDateTime::currentDateTime());
}

} // namespace dk::srv
