#pragma once

#include "core/session/client_settings.h"
#include "core/upgrade/upgrade_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace dk {

struct CommandLine {
    ClientSettings settings;
    UpgradeSettings upgrade;
    bool single_instance = true;
    bool help = false;
    bool version = false;
    QString error; // set when the arguments could not be used
};

// --server HOST[:PORT], --home DIR, --status-url URL, --update-url URL, --help, --version.
CommandLine parse_command_line(const QStringList &arguments);
QString command_line_help();

} // namespace dk
