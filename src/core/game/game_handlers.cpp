#include "core/game/game_handlers.h"

#include "core/session/client_core.h"

namespace dk {

GameHandlers::GameHandlers(ClientCore &core)
    : core_(core)
{
}

} // namespace dk
