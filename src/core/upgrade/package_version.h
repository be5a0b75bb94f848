#pragma once

#include "dk_version.h" // generated from cmake/dk_version.h.in

#include <QString>
#include <QStringView>

namespace dk {

// This build's version as its packages carry it: "2.48" for a release,
// "2.48+3.g0123456789ab" for a build three commits after it (the rule is in
// cmake/DkVersion.cmake). program_version() is the number the upgrade
// compares, 248 for either.
inline QString package_version()
{
    return QStringLiteral(DK_PACKAGE_VERSION);
}

// What every program answers to --version: its name and the version on the
// first line, as help2man reads it for the manual page.
inline QString version_answer(QStringView program)
{
    return program.toString() + u' ' + package_version() + u'\n';
}

} // namespace dk
