#pragma once

#include "server/store/engine.h"

namespace dk::srv {

// "postgresql://..." or "postgres://...": a libpq connection URI.
bool is_postgres_uri(const QString &path);
// The URI with its password (if any) replaced, for logs and messages.
QString without_password(const QString &uri);
// "?" and "?N" placeholders written as PostgreSQL's "$N"; *count gets the
// highest number.
QByteArray postgres_placeholders(const QByteArray &sql, int *count);

// libpq directly: its prepared statements with bound values are what the
// store already does with SQLite, one to one.
std::unique_ptr<Connection> open_postgres(const QString &uri, QString *error);

} // namespace dk::srv
