#include "app/client.h"
#include "app/command_line.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dk-roulette"));
    QApplication::setApplicationDisplayName(QStringLiteral("DASHER-KEEPERS | MULTIPLAYER PERFORMANCE ROULETTE GAME"));
    QApplication::setQuitOnLastWindowClosed(false);

    const dk::CommandLine cl = dk::parse_command_line(QApplication::arguments());
    if (cl.help) {
        std::fputs(qPrintable(dk::command_line_help()), stdout);
        return 0;
    }
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "dk-roulette: %s\n\n%s", qPrintable(cl.error), qPrintable(dk::command_line_help()));
        return 2;
    }

    dk::Client client(cl.settings);
    QObject::connect(&client, &dk::Client::ended, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    client.start();
    return QApplication::exec();
}
