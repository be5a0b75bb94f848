#pragma once

#include <QString>
#include <QStringView>

namespace dk::srv {

// One page of the operator's site: the shared head, the style and the menu
// around the body.
QString site_page(QStringView title, const QString &body);

// Text made safe to stand in HTML.
inline QString html(QStringView text)
{
    return text.toString().toHtmlEscaped();
}

} // namespace dk::srv
