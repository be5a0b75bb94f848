#pragma once

#include <QLoggingCategory>

// "dk.server.debug=true" in QT_LOGGING_RULES shows every request.
Q_DECLARE_LOGGING_CATEGORY(lc_server)
