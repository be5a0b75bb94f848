#include "core/session/session_handlers.h"

#include "core/session/client_core.h"

namespace dk {

SessionHandlers::SessionHandlers(ClientCore &core)
    : core_(core)
{
}

} // namespace dk
