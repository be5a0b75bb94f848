#include "server/net/session_hub.h"

#include "server/net/client_session.h"
#include "server/net/wire_line.h"

#include <utility>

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
    ++lines_broadcast_;
    if (burst_depth_ > 0)
        burst_ += line.bytes();
    else
        send_to_players(line.bytes());
}

void SessionHub::send_to_players(const QByteArray &bytes)
{
    // A copy of the list: a session past its backlog closes while we walk.
    const QList<ClientSession *> targets = sessions_;
    for (ClientSession *s : targets) {
        if (s->logged_in())
            s->send_shared(bytes);
    }
}

SessionHub::Burst::~Burst()
{
    if (--hub_.burst_depth_ == 0 && !hub_.burst_.isEmpty())
        hub_.send_to_players(std::exchange(hub_.burst_, QByteArray()));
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
