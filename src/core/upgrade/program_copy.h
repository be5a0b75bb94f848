#pragma once

#include <QString>

namespace dk {

// How this copy of the program is installed, which decides whether it may
// replace itself.
enum class CopyKind {
    Portable,  // in a folder the player owns and may write: it replaces itself
    Installed, // under a system prefix or in someone else's folder: it only informs
    Packaged,  // listed by the system's package manager: it only informs
};

// The package manager's file lists (dpkg), where a packaged copy is named.
inline constexpr char kDpkgInfoFolder[] = "/var/lib/dpkg/info";

// Judges the program file as it lies on disk (symbolic links followed).
// Under /usr and the other system prefixes a copy is installed even when
// the player is root and could write there.
CopyKind program_copy_kind(const QString &program_file, const QString &package_lists = QString::fromLatin1(kDpkgInfoFolder));

} // namespace dk
