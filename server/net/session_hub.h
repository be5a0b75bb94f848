#pragma once

#include <QByteArray>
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

    // To every connection with a player logged in: the line is encoded once
    // and the same bytes are queued to every connection.
    void broadcast(const WireLine &line);
    void broadcast_all(const QList<WireLine> &lines);

    // The broadcasts made while a Burst lives go out together when it ends,
    // as one array queued to every connection. Only for stretches that send
    // nothing to a single connection, which would overtake them.
    class Burst {
    public:
        explicit Burst(SessionHub &hub)
            : hub_(hub)
        {
            ++hub_.burst_depth_;
        }
        ~Burst();
        Burst(const Burst &) = delete;
        Burst &operator=(const Burst &) = delete;

    private:
        SessionHub &hub_;
    };
    // After a burst of broadcasts: every connection's lines leave at once,
    // one write each, before anything else is handled.
    void flush();

    qint64 lines_broadcast() const { return lines_broadcast_; }

private:
    void send_to_players(const QByteArray &bytes);

    QList<ClientSession *> sessions_;
    int burst_depth_ = 0;
    QByteArray burst_;
    QHash<qint64, ClientSession *> online_;
    qint64 lines_broadcast_ = 0;
};

} // namespace dk::srv
