/*
 * Builds the message lines shown when a connection fails, when it drops, or when a send fails. The
 * first two reports share one five-line text and differ only in their first line.
 */
#include "core/net/connection_reports.h"

namespace dk {
namespace {

// For example, an error code of -1 is shown as 65535, since quint16 keeps only the low 16 bits.
QStringList report(const QString &first, int error_code, const QString &url)
{
    // The code is shown as the unsigned 16-bit number the socket layer keeps.
    return {
        first + QString::number(quint16(error_code)),
        QStringLiteral("Your Internet Connection or Our Server may be down."),
        QStringLiteral("Please check if the problem is not on your side."),
        QStringLiteral("Also review our Server Status page here: ") + url +
            QStringLiteral(", just in case the issue resides on our end."),
        QStringLiteral("We appreciate your patience and understanding."),
    };
}

} // namespace

QStringList connection_failed_report(int error_code, const QString &server_status_url)
{
    return report(QStringLiteral("Connection failed, error #"), error_code, server_status_url);
}

QStringList disconnected_report(int error_code, const QString &server_status_url)
{
    return report(QStringLiteral("Disconnected, error #"), error_code, server_status_url);
}

QStringList send_failed_report(const QString &kind, const QString &message)
{
    // A send failure is a single line: the kind and the message, joined by ": ".
    return {kind + QStringLiteral(": ") + message};
}

} // namespace dk
