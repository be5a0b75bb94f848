// dk-server: the reference game server of Dasher-Keepers Roulette.

#include "server/game_server.h"
#include "server/operator_console.h"
#include "server/web/operator_site.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void print(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

int signal_pipe[2] = {-1, -1};

// A signal handler may do almost nothing: it wakes the event loop, which
// then stops the server in the ordinary way.
void on_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
}

void stop_on_signals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(signal_pipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dk-server"));

    QString error;
    bool help = false;
    const auto options = dk::srv::parse_server_options(app.arguments(), &error, &help);
    if (!options) {
        std::fprintf(help ? stdout : stderr, "%s\n", error.toUtf8().constData());
        return help ? 0 : 2;
    }

    dk::srv::GameServer server(*options);
    if (!server.start(&error)) {
        std::fprintf(stderr, "dk-server: %s\n", error.toUtf8().constData());
        return 1;
    }
    stop_on_signals(app);

    print(QStringLiteral("dk-server: listening on %1:%2, database %3")
              .arg(options->host.toString())
              .arg(server.port())
              .arg(options->db_path));
    if (const dk::srv::OperatorSite *site = server.site())
        print(QStringLiteral("dk-server: web site on %1").arg(site->url(u"/help")));
    print(QStringLiteral("dk-server: referral code for new players: %1").arg(server.house_code()));
    if (!server.admin_serial().isEmpty()) {
        print(QStringLiteral("dk-server: administrator %1: serial number %2, password %3")
                  .arg(options->admin_name, server.admin_serial(), server.admin_password()));
    }

    if (options->console) {
        auto *console =
            new dk::srv::OperatorConsole([&server](const QString &line) { return server.run_command(line); }, &app);
        QObject::connect(console, &dk::srv::OperatorConsole::quit_requested, &app, &QCoreApplication::quit);
        print(QStringLiteral("dk-server: operator console ready (type help)"));
    }
    return app.exec();
}
