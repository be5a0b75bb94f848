#pragma once

#include "server/handlers/login_delays.h"

#include <QString>

namespace dk::srv {

struct ServerOptions;
class Database;
class AccountStore;
class Bank;
class Records;
class SessionHub;
class PasswordHasher;
class GameCycle;
class RequestStats;

// What every request handler may use. Owned by GameServer.
struct ServerContext {
    const ServerOptions &options;
    Database &db;
    AccountStore &accounts;
    Bank &bank;
    Records &records;
    SessionHub &hub;
    PasswordHasher &hasher;
    RequestStats &stats;
    GameCycle *game_cycle = nullptr; // set once the schedule exists
    GameCycle &game() const { return *game_cycle; }
    // Sent with every game load until the operator changes it.
    QString notification;
    LoginDelays login_delays;
};

} // namespace dk::srv
