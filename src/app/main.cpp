#include "app/client.h"
#include "app/command_line.h"
#include "app/single_instance.h"
#include "app/stall_probe.h"
#include "app/upgrade_flow.h"
#include "core/session/session_texts.h"
#include "core/upgrade/package_version.h"
#include "ui/session/main_window.h"
#include "ui/widgets/desktop.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    // The options are read before the windowing system is asked for, so
    // --help, --version and a mistyped option answer even without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const dk::CommandLine cl = dk::parse_command_line(arguments);
    if (cl.help) {
        std::fputs(qPrintable(dk::command_line_help()), stdout);
        return 0;
    }
    if (cl.version) {
        std::fputs(qPrintable(dk::version_answer(u"dk-roulette")), stdout);
        return 0;
    }
    if (!cl.error.isEmpty()) {
        std::fprintf(stderr, "dk-roulette: %s\n\n%s", qPrintable(cl.error), qPrintable(dk::command_line_help()));
        return 2;
    }

    QApplication app(argc, argv);
    // The application title names the message boxes (Desktop); it is not
    // the display name, which the window system would append to every
    // window's caption.
    QApplication::setApplicationName(QStringLiteral("dk-roulette"));
    QApplication::setQuitOnLastWindowClosed(false);

    dk::SingleInstance instance(QStringLiteral("dk-roulette-SemaphoreName"));
    if (cl.single_instance && !instance.acquire()) {
        instance.ask_first_to_raise();
        dk::QtDesktop().warn(nullptr, dk::session_text::only_one_instance.toString());
        return 0;
    }

    dk::Client client(cl.settings);
    client.upgrade().settings = cl.upgrade;
    QObject::connect(&client, &dk::Client::ended, &app, [](int code) { QCoreApplication::exit(code); },
                     Qt::QueuedConnection);
    QObject::connect(&instance, &dk::SingleInstance::raise_requested, &client, [&client] {
        dk::Tf_main *main_window = client.windows().main;
        main_window->showNormal();
        main_window->raise();
        main_window->activateWindow();
    });
    const dk::StallProbe stall_probe(client); // off unless the load test switches it on
    client.start();
    return QApplication::exec();
}
