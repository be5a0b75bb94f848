#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace dk {

// Deployment settings of the automatic upgrade.
struct UpgradeSettings {
    // The version statement given on the command line (--update-url).
    QString url;
    // Used when neither the command line nor the settings file names one:
    // the operator's site beside the game server. Empty: no check at all.
    QString default_url;
    // The program file an upgrade replaces; empty: the running program.
    QString program_file;
    // Signing keys trusted beside the built-in ones and the installed key
    // file (raw 32-byte Ed25519 public keys).
    QList<QByteArray> keys;
    // The installed key file; empty: share/dk-roulette/upgrade-keys beside
    // the program's prefix.
    QString key_file;
};

} // namespace dk
