#pragma once

namespace dk::srv {

class Database;

// Creates every table on first start; later starts find them in place.
bool create_schema(Database &db);

} // namespace dk::srv
