#pragma once

#include <QString>
#include <QStringList>

namespace dk {

// The texts of the fatal reports the connection makes. The server-status
// address is the deployment's, configured at start.

QStringList connection_failed_report(int error_code, const QString &server_status_url);
QStringList disconnected_report(int error_code, const QString &server_status_url);
QStringList send_failed_report(const QString &kind, const QString &message);

} // namespace dk
