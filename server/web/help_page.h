#pragma once

#include <QString>

namespace dk::srv {

struct ServerOptions;

// The rules as a player reads them, written from the bet catalogue and the
// options this server plays with, so the page cannot disagree with the game.
QString help_page(const ServerOptions &options);

} // namespace dk::srv
