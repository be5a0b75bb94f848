// dk-server: the reference game server of Dasher-Keepers Roulette.

#include "server/game_server.h"
#include "server/net/many_sockets.h"
#include "server/operator_console.h"
#include "server/sqlite_import.h"
#include "server/standby.h"
#include "server/store/database.h"
#include "server/web/operator_site.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// Every player holds a socket, and the usual soft limit of 1,024 open files
// is far below the users the server is meant to hold: take the hard limit.
qint64 raise_open_files()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit wanted = limit;
        wanted.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &wanted) == 0)
            limit = wanted;
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<qint64>::max() : qint64(limit.rlim_cur);
}

// The files besides the players' sockets: the database and its journal, the
// listening socket, the console, the libraries' own.
constexpr qint64 kFilesReserved = 64;

// Everything the server writes (the database and its journal, the
// administrator's password, any file a library makes) is for the server's
// own user alone: 0600 files, 0700 folders.
void keep_files_private()
{
    ::umask(077);
}

// Exit codes: the database could not be opened, or was lost in play.
constexpr int kExitNoDatabase = 2;
constexpr int kExitDatabaseLost = 3;

int import_and_exit(const dk::srv::ServerOptions &options)
{
    QString message;
    const int code = dk::srv::import_sqlite(options.import_sqlite, options.db_path, &message);
    std::fprintf(code == 0 ? stdout : stderr, "dk-server: %s\n", message.toUtf8().constData());
    return code;
}

// Connects, then waits while another server serves the same database.
bool open_database(dk::srv::GameServer &server)
{
    QString error;
    if (!server.open_database(&error)) {
        std::fprintf(stderr, "dk-server: %s\n", error.toUtf8().constData());
        return false;
    }
    dk::srv::wait_to_serve(server.database(), [](const QString &text) { print(QStringLiteral("dk-server: ") + text); });
    return true;
}

// Without its database the server can neither take money nor pay it out: it
// stops, and a standby (or the service manager's restart) takes over, with
// the rules of a restart for the game in play.
bool stop_when_database_lost(dk::srv::GameServer &server)
{
    const auto stop = [](const QString &reason) {
        std::fprintf(stderr, "dk-server: lost the database (%s); stopping\n", reason.toUtf8().constData());
        QCoreApplication::exit(kExitDatabaseLost);
    };
    QObject::connect(&server, &dk::srv::GameServer::database_lost, stop);
    // Lost while starting, before anyone listened for it.
    if (server.database().is_lost()) {
        stop(server.database().last_error());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    keep_files_private();
    dk::srv::prefer_plain_event_loop();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dk-server"));

    QString error;
    bool help = false;
    const auto options = dk::srv::parse_server_options(app.arguments(), &error, &help);
    if (!options) {
        std::fprintf(help ? stdout : stderr, "%s\n", error.toUtf8().constData());
        return help ? 0 : 2;
    }

    if (!options->admin_password.isEmpty() && options->admin_password_file.isEmpty()) {
        print(QStringLiteral("dk-server: warning: every user of this machine can read --admin-password in the list "
                             "of processes; use --admin-password-file"));
    }

    if (!options->import_sqlite.isEmpty())
        return import_and_exit(*options);

    const qint64 open_files = raise_open_files();
    dk::srv::GameServer server(*options);
    if (!open_database(server))
        return kExitNoDatabase;
    if (!server.start(&error)) {
        std::fprintf(stderr, "dk-server: %s\n", error.toUtf8().constData());
        return 1;
    }
    stop_on_signals(app);
    if (!stop_when_database_lost(server))
        return kExitDatabaseLost;

    print(QStringLiteral("dk-server: listening on %1:%2, database %3")
              .arg(options->host.toString())
              .arg(server.port())
              .arg(dk::srv::Database::display_name(options->db_path)));
    if (const dk::srv::OperatorSite *site = server.site())
        print(QStringLiteral("dk-server: web site on %1").arg(site->url(u"/help")));
    if (open_files == std::numeric_limits<qint64>::max()) {
        print(QStringLiteral("dk-server: no limit on open files"));
    } else if (open_files > 0) {
        const qint64 web = options->web_port ? options->web_max_connections : 0;
        const qint64 users = std::max<qint64>(0, open_files - kFilesReserved - web);
        print(QStringLiteral("dk-server: %1 open files allow about %2 users at once%3")
                  .arg(open_files)
                  .arg(users)
                  .arg(users < options->max_users ? QStringLiteral(", fewer than --max-users %1").arg(options->max_users)
                                                  : QString()));
    }
    print(QStringLiteral("dk-server: referral code for new players: %1").arg(server.house_code()));
    if (!server.admin_serial().isEmpty()) {
        // The password itself never goes to the log.
        print(QStringLiteral("dk-server: administrator %1: serial number %2, %3")
                  .arg(options->admin_name, server.admin_serial(),
                       server.admin_password_file().isEmpty()
                           ? QStringLiteral("password not kept: the database is in memory")
                           : QStringLiteral("password in %1").arg(server.admin_password_file())));
    }

    if (options->console) {
        auto *console =
            new dk::srv::OperatorConsole([&server](const QString &line) { return server.run_command(line); }, &app);
        QObject::connect(console, &dk::srv::OperatorConsole::quit_requested, &app, &QCoreApplication::quit);
        print(QStringLiteral("dk-server: operator console ready (type help)"));
    }
    return app.exec();
}
