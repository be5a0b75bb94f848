/*
 * Gathers the signing keys a client trusts: those built in at configure time and those in a key
 * file installed beside the program. read_key_file checks that file before its keys are used.
 */
#include "core/upgrade/upgrade_keys.h"

#include "core/upgrade/version_statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef DK_UPGRADE_KEYS
#define DK_UPGRADE_KEYS ""
#endif

namespace dk {

QList<QByteArray> built_in_upgrade_keys()
{
    return parse_key_list(QString::fromLatin1(DK_UPGRADE_KEYS));
}

QString installed_key_file(const QString &program_folder)
{
    if (program_folder.isEmpty())
        return {};
    // "/usr/bin" gives "/usr/share/dk-roulette/upgrade-keys"; cleanPath removes the "..".
    return QDir::cleanPath(program_folder + QStringLiteral("/../share/dk-roulette/upgrade-keys"));
}

KeyFile read_key_file(const QString &path)
{
    KeyFile out;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return out;
    // Whoever may change the list may sign programs for this client.
    if (info.permissions() & (QFile::WriteGroup | QFile::WriteOther)) {
        out.problem = QStringLiteral("the key file %1 may be written by others and is not used").arg(path);
        return out;
    }
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("the key file %1 cannot be read").arg(path);
        return out;
    }
    // One byte past the limit is read, so an oversized file is detected without reading it all.
    const QByteArray bytes = f.read(kMaxEnvelopeBytes + 1);
    if (bytes.size() > kMaxEnvelopeBytes) {
        out.problem = QStringLiteral("the key file %1 is larger than %2 bytes and is not used").arg(path).arg(kMaxEnvelopeBytes);
        return out;
    }
    QStringList bad;
    out.keys = parse_key_list(QString::fromUtf8(bytes), &bad);
    // The good keys are kept even when some lines are bad; the problem counts the bad ones.
    if (!bad.isEmpty())
        out.problem = QStringLiteral("the key file %1 holds %2 entries that are not keys").arg(path).arg(bad.size());
    return out;
}

} // namespace dk
