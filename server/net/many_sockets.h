#pragma once

#include <QtGlobal>

namespace dk::srv {

// For a process that holds thousands of sockets; call before the
// application object exists. GLib's event loop, Qt's default here, looks a
// socket notifier up in a list each time it is switched off, which Qt does
// after every write that empties a socket's buffer: at a full house that
// search cost more than all the server's own work. Qt's plain Unix loop
// keeps its notifiers in a hash. An explicit QT_NO_GLIB in the environment
// still decides.
inline void prefer_plain_event_loop()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

} // namespace dk::srv
