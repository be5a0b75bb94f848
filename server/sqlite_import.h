#pragma once

#include <QString>

namespace dk::srv {

// dk-server --db postgresql://... --import-sqlite FILE: copies every table
// of a played SQLite database into an empty PostgreSQL database in one
// transaction, ids included (new rows are numbered after them), so players
// log in with their old serial numbers and passwords. Returns the exit code:
// 0 copied, 2 refused (the target is not empty or not PostgreSQL, the file
// is not a dk-server database, a server is running on the target), 1 the
// copy failed (nothing of it is kept). *message is the one line to print.
int import_sqlite(const QString &file, const QString &target, QString *message);

} // namespace dk::srv
