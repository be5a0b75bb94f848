#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringView>

// "dk.server.debug=true" in QT_LOGGING_RULES shows every request.
Q_DECLARE_LOGGING_CATEGORY(lc_server)

namespace dk::srv {

// Text that came from the network, fit to stand inside one line of the log:
// line ends, other control characters and anything else not printable are
// written as escapes (\n, \x1b, \u202e), so a name or a request can never
// start a line of its own; past max characters the text is cut, and says so.
// Every log line that holds network text passes it through here.
QString log_text(QStringView text, qsizetype max = 80);

} // namespace dk::srv
