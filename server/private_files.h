#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace dk::srv {

// Secrets the operator hands the server (the web site's token, the
// administrator's password): the file must exist and be a regular file that
// only its owner may read or write. Returns its bytes without the trailing
// line end, or nullopt with the reason in *error.
std::optional<QByteArray> read_private_file(const QString &path, qsizetype max_bytes, QString *error);

// Writes a secret for the operator: created, or emptied, with mode 0600
// whatever the umask, never through a symbolic link, and on disk before this
// returns true.
bool write_private_file(const QString &path, const QByteArray &bytes, QString *error);

} // namespace dk::srv
