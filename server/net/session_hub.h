#pragma once

#include <QHash>
#include <QList>
#include <QObject>

namespace dk::srv {

class ClientSession;
class WireLine;

// Who is connected and who is logged in, and the broadcasts to them all.
class SessionHub {
public:
    void add(ClientSession *session);
    void remove(ClientSession *session);
    const QList<ClientSession *> &sessions() const { return sessions_; }

    // A logged-in account (real or virtual) and the connection it speaks on.
    void log_in(qint64 account_id, ClientSession *session);
    void log_out(qint64 account_id);
    ClientSession *session_of(qint64 account_id) const { return online_.value(account_id); }
    bool is_online(qint64 account_id) const { return online_.contains(account_id); }
    int users_online() const { return int(online_.size()); }
    QList<qint64> online_accounts() const { return online_.keys(); }

    // To every connection with a player logged in, each line once per connection.
    void broadcast(const WireLine &line);
    void broadcast_all(const QList<WireLine> &lines);
    // After a burst of broadcasts: every connection's lines leave at once,
    // one write each, before anything else is handled.
    void flush();

    qint64 lines_broadcast() const { return lines_broadcast_; }

private:
    QList<ClientSession *> sessions_;
    QHash<qint64, ClientSession *> online_;
    qint64 lines_broadcast_ = 0;
};

} // namespace dk::srv
