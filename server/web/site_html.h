#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace dk::srv {

// One page of the operator's site: the shared head, the stylesheet link and
// the menu around the body. Pages carry no inline style or script, so the
// site's content security policy can forbid both.
QString site_page(QStringView title, const QString &body);

// The site's stylesheet, served as /site.css.
QByteArray site_stylesheet();

// Text made safe to stand in HTML.
inline QString html(QStringView text)
{
    return text.toString().toHtmlEscaped();
}

} // namespace dk::srv
