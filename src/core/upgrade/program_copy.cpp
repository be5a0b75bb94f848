/*
 * Decides whether this program file may replace itself. The dpkg lists are checked first, so a
 * listed file is Packaged wherever it lies. A system prefix makes the file Installed, as does a
 * file or folder not owned by the effective user or a folder that is not writable. Only a file
 * that passes every check is Portable.
 */
#include "core/upgrade/program_copy.h"

#include "core/session/local_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace dk {
namespace {

bool under_system_prefix(const QString &path)
{
    // Each prefix ends with "/", so "/usrx/" does not match "/usr/". The prefixes are tested
    // against the resolved path.
    static const char *const prefixes[] = {"/usr/",   "/bin/", "/sbin/", "/lib/", "/lib32/", "/lib64/", "/libx32/",
                                           "/opt/",   "/snap/", "/nix/", "/gnu/", "/app/",  "/etc/"};
    for (const char *p : prefixes) {
        if (path.startsWith(QLatin1String(p)))
            return true;
    }
    return false;
}

bool listed_by_package(const QString &path, const QString &original, const QString &package_lists)
{
    if (package_lists.isEmpty())
        return false;
    const QDir lists(package_lists);
    const QStringList files = lists.entryList({QStringLiteral("dk-roulette.list"), QStringLiteral("dk-roulette:*.list")},
                                              QDir::Files);
    for (const QString &name : files) {
        QFile f(lists.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine(4096)).trimmed();
            // Both the canonical path and the given absolute path are tried, since the list may
            // name either.
            if (line == path || line == original)
                return true;
        }
    }
    return false;
}

} // namespace

CopyKind program_copy_kind(const QString &program_file, const QString &package_lists)
{
    const QFileInfo given(program_file);
    const QString path = given.canonicalFilePath();
    // A path that does not resolve to a file counts as Installed, so it never replaces itself.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return CopyKind::Installed;
    if (listed_by_package(path, given.absoluteFilePath(), package_lists))
        return CopyKind::Packaged;
    if (under_system_prefix(path))
        return CopyKind::Installed;
    const QFileInfo program(path);
    const QFileInfo folder(program.absolutePath());
    const uint me = uint(::geteuid());
    if (program.ownerId() != me || folder.ownerId() != me || !writable_folder(folder.absoluteFilePath()))
        return CopyKind::Installed;
    return CopyKind::Portable;
}

} // namespace dk
