#pragma once

#include <QJsonObject>
#include <QString>

namespace dk::srv {

class GameServer;

// What the status page tells: the server is up, the users online, the
// current game with its round and phase, and every room's state.
QJsonObject server_status(GameServer &server);
QString status_page(const QJsonObject &status);

} // namespace dk::srv
