#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace dk {

// The operator's signing keys a client trusts, as raw 32-byte Ed25519
// public keys. Several may be trusted at once, so a key can be rotated.

// Built in when the program was configured (-DDK_UPGRADE_KEYS=...).
QList<QByteArray> built_in_upgrade_keys();

// The key file installed with the package: share/dk-roulette/upgrade-keys
// under the prefix of the program's folder (PREFIX/bin).
QString installed_key_file(const QString &program_folder);

struct KeyFile {
    QList<QByteArray> keys;
    // Why the file or some of its lines were not used; empty when all was.
    QString problem;
};

// One Base64 key per line, "#" comments. A missing file is no keys and no
// problem; a file that others may write is not trusted at all.
KeyFile read_key_file(const QString &path);

} // namespace dk
