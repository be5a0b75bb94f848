#include "core/account/account_handlers.h"

#include "core/session/client_core.h"

namespace dk {

AccountHandlers::AccountHandlers(ClientCore &core)
    : core_(core)
{
}

} // namespace dk
