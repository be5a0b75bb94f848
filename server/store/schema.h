#pragma once

#include <QString>
#include <QStringList>

namespace dk::srv {

class Database;

// The schema this build writes. Version 1 is the layout of the first SQLite
// files; every later version is a step from the one before.
constexpr int kSchemaVersion = 3;

// Creates every table on first start and brings a database of an earlier
// version up to date, each step in one transaction. Refuses a database of a
// later version than this build's.
bool migrate_schema(Database &db, QString *error);
bool create_schema(Database &db);

// The version a database holds: 0 when it holds no dk-server tables.
int schema_version(Database &db);

// Every table with rows of the game, in an order in which rows can be
// copied (a row's references come before it).
QStringList schema_tables();

} // namespace dk::srv
