#include "server/net/session_hub.h"

#include "server/net/client_session.h"
#include "server/net/wire_line.h"

namespace dk::srv {

void SessionHub::add(ClientSession *session)
{
    sessions_.append(session);
}

void SessionHub::remove(ClientSession *session)
{
    sessions_.removeAll(session);
    for (auto it = online_.begin(); it != online_.end();) {
        if (it.value() == session)
            it = online_.erase(it);
        else
            ++it;
    }
}

void SessionHub::log_in(qint64 account_id, ClientSession *session)
{
    online_.insert(account_id, session);
}

void SessionHub::log_out(qint64 account_id)
{
    online_.remove(account_id);
}

void SessionHub::broadcast(const WireLine &line)
{
    const QByteArray bytes = line.bytes();
    const QList<ClientSession *> targets = sessions_;
    for (ClientSession *s : targets) {
        if (s->logged_in())
            s->send_bytes(bytes);
    }
    ++lines_broadcast_;
}

void SessionHub::flush()
{
    const QList<ClientSession *> targets = sessions_;
    for (ClientSession *s : targets)
        s->flush();
}

void SessionHub::broadcast_all(const QList<WireLine> &lines)
{
    for (const WireLine &l : lines)
        broadcast(l);
}

} // namespace dk::srv
