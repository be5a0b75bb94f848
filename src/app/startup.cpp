#include "app/startup.h"

#include "app/client.h"
#include "core/session/client_core.h"
#include "ui/session/main_window.h"

namespace dk {

Startup::Startup(Client &client)
    : client_(client)
{
}

void Startup::run()
{
    ClientCore &core = client_.core();
    core.socket.connect_to_server(core.settings.server_host, core.settings.server_port);
    client_.windows().main->show();
}

} // namespace dk
