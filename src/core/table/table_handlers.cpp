#include "core/table/table_handlers.h"

#include "core/session/client_core.h"

namespace dk {

TableHandlers::TableHandlers(ClientCore &core)
    : core_(core)
{
}

} // namespace dk
