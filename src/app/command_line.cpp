/*
 * Turns the client's command-line arguments into a CommandLine: settings, the upgrade URLs and the
 * help, version and single-instance flags. parse_command_line walks the arguments once and stops
 * at the first bad one with cl.error set. Only after the loop does it derive the status and
 * version-statement addresses from the final server host and port, so option order does not
 * matter. command_line_help holds the matching usage text.
 */
#include "app/command_line.h"

#include "core/net/wire_values.h"

namespace dk {
namespace {

// The operator's web site answers beside the game server, on the port after
// the game's: "http://HOST:1104" + path for a server on HOST:1103.
QString site_address(const ClientSettings &settings, QStringView path)
{
    const QString host =
        settings.server_host.contains(u':') ? u'[' + settings.server_host + u']' : settings.server_host;
    return QStringLiteral("http://%1:%2%3").arg(host).arg(int(settings.server_port) + 1).arg(path);
}

} // namespace

QString command_line_help()
{
    return QStringLiteral(
        "Usage: dk-roulette [options]\n"
        "Dasher-Keepers Roulette, the player's client.\n\n"
        "Options:\n"
        "  --server HOST[:PORT]   game server to connect to (default 127.0.0.1:1103)\n"
        "  --home DIR             application folder for settings, options, logs and avatars\n"
        "                         (default: $XDG_DATA_HOME/dk-roulette, else\n"
        "                         ~/.local/share/dk-roulette; never the program's folder)\n"
        "  --status-url URL       the operator's server-status page shown in connection reports\n"
        "                         (default http://HOST:PORT+1/server-status, beside the server)\n"
        "  --update-url URL       the operator's signed version statement (default: the settings\n"
        "                         file's UPGRADE/URL, else http://HOST:PORT+1/version.json)\n"
        "  --multiple-instances   allow a second running copy (for testing several players)\n"
        "  -h, --help             show this help\n"
        "  --version              show the version\n");
}

CommandLine parse_command_line(const QStringList &arguments)
{
    CommandLine cl;
    QString status_url;
    // Starts at 1 to skip the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString a = arguments[i];
        // Accepts both --name=value and --name value; the second form consumes the next argument
        // by advancing i. A name given last with no value yields nullopt, so it falls through to
        // the unknown-option error.
        auto value = [&](const QString &name) -> std::optional<QString> {
            if (a.startsWith(name + u'='))
                return a.mid(name.size() + 1);
            if (a == name && i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        if (a == u"-h" || a == u"--help") {
            cl.help = true;
        } else if (a == u"--version") {
            cl.version = true;
        } else if (a == u"--multiple-instances") {
            cl.single_instance = false;
        } else if (auto v = value(QStringLiteral("--server"))) {
            // HOST, HOST:PORT, or [IPV6]:PORT; a bare IPv6 address has no port.
            QString host = *v;
            QString port_text;
            // Bracketed form: [::1]:1200 gives host ::1 and port 1200. [::1] alone keeps the
            // default port, and a missing closing bracket is an error.
            if (host.startsWith(u'[')) {
                const qsizetype close = host.indexOf(u']');
                if (close < 0) {
                    cl.error = QStringLiteral("invalid address in --server: ") + *v;
                    return cl;
                }
                if (host.mid(close + 1).startsWith(u':'))
                    port_text = host.mid(close + 2);
                host = host.mid(1, close - 1);
            } else if (host.count(u':') == 1) {
                const qsizetype colon = host.indexOf(u':');
                port_text = host.mid(colon + 1);
                host = host.left(colon);
            }
            // A trailing colon with nothing after it still goes through the port check, so "host:"
            // is judged rather than taken as a host alone.
            if (!port_text.isEmpty() || v->endsWith(u':')) {
                const auto port = to_int32(port_text);
                if (!port || *port < 1 || *port > 65535) {
                    cl.error = QStringLiteral("invalid port in --server: ") + *v;
                    return cl;
                }
                cl.settings.server_port = quint16(*port);
            }
            if (host.isEmpty()) {
                cl.error = QStringLiteral("missing host in --server");
                return cl;
            }
            cl.settings.server_host = host;
        } else if (auto v = value(QStringLiteral("--home"))) {
            cl.settings.home_dir = *v;
        } else if (auto v = value(QStringLiteral("--status-url"))) {
            status_url = *v;
        } else if (auto v = value(QStringLiteral("--update-url"))) {
            cl.upgrade.url = *v;
        } else {
            cl.error = QStringLiteral("unknown option: ") + a;
            return cl;
        }
    }
    // The operator's pages are beside the game server unless told otherwise.
    cl.settings.server_status_url = status_url.isEmpty() ? site_address(cl.settings, u"/server-status") : status_url;
    // default_url is always set; upgrade.url only when --update-url was given.
    cl.upgrade.default_url = site_address(cl.settings, u"/version.json");
    return cl;
}

} // namespace dk
