#pragma once

#include <QString>

#include <functional>

namespace dk::srv {

class Database;

// Returns once this server holds the database's serving lock. While another
// server holds it, this one stands by (says so once) and tries again every
// retry_ms; a connection lost meanwhile is made again. A SQLite file is
// served at once.
void wait_to_serve(Database &db, const std::function<void(const QString &)> &say, int retry_ms = 1000);

} // namespace dk::srv
