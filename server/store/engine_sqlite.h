#pragma once

#include "server/store/engine.h"

namespace dk::srv {

enum class OpenMode { ReadWrite, ReadOnly };

// A SQLite file (or ":memory:"). A new file is made readable by its owner
// only, in a folder made for it likewise: it holds password hashes and
// every balance.
std::unique_ptr<Connection> open_sqlite(const QString &path, OpenMode mode, QString *error);

} // namespace dk::srv
