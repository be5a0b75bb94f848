#pragma once

#include <QString>

namespace dk {

// Deployment settings of the automatic upgrade.
struct UpgradeSettings {
    // The version information file given on the command line (--update-url).
    QString url;
    // Used when neither the command line nor the settings file names one:
    // the operator's site beside the game server. Empty: no check at all.
    QString default_url;
    // The program file an upgrade replaces; empty: the running program.
    QString program_file;
};

} // namespace dk
