#include "app/command_line.h"

#include "core/net/wire_values.h"

namespace dk {

QString command_line_help()
{
    return QStringLiteral(
        "Usage: dk-roulette [options]\n"
        "Dasher-Keepers Roulette, the player's client.\n\n"
        "Options:\n"
        "  --server HOST[:PORT]   game server to connect to (default 127.0.0.1:1103)\n"
        "  --home DIR             application folder for settings, options, logs and avatars\n"
        "                         (default: the program's folder when writable, else the\n"
        "                         user's data folder)\n"
        "  --status-url URL       the operator's server-status page shown in connection reports\n"
        "                         (default https://orvanta.example/server-status)\n"
        "  --multiple-instances   allow a second running copy (for testing several players)\n"
        "  -h, --help             show this help\n");
}

CommandLine parse_command_line(const QStringList &arguments)
{
    CommandLine cl;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString a = arguments[i];
        auto value = [&](const QString &name) -> std::optional<QString> {
            if (a.startsWith(name + u'='))
                return a.mid(name.size() + 1);
            if (a == name && i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        if (a == u"-h" || a == u"--help") {
            cl.help = true;
        } else if (a == u"--multiple-instances") {
            cl.single_instance = false;
        } else if (auto v = value(QStringLiteral("--server"))) {
            QString host = *v;
            const qsizetype colon = host.lastIndexOf(u':');
            if (colon > 0 && !host.endsWith(u']')) {
                const auto port = to_int32(QStringView(host).mid(colon + 1));
                if (!port || *port < 1 || *port > 65535) {
                    cl.error = QStringLiteral("invalid port in --server: ") + *v;
                    return cl;
                }
                cl.settings.server_port = quint16(*port);
                host = host.left(colon);
            }
            if (host.startsWith(u'[') && host.endsWith(u']'))
                host = host.mid(1, host.size() - 2);
            if (host.isEmpty()) {
                cl.error = QStringLiteral("missing host in --server");
                return cl;
            }
            cl.settings.server_host = host;
        } else if (auto v = value(QStringLiteral("--home"))) {
            cl.settings.home_dir = *v;
        } else if (auto v = value(QStringLiteral("--status-url"))) {
            cl.settings.server_status_url = *v;
        } else {
            cl.error = QStringLiteral("unknown option: ") + a;
            return cl;
        }
    }
    return cl;
}

} // namespace dk
