#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace dk::srv {

class ClientSession;
class WireLine;

// Who is connected and who is logged in, and the broadcasts to them all.
class SessionHub {
public:
    SessionHub();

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
    // Any broadcast first sends the events gathered so far, so that no line
    // overtakes an event that happened before it.
    void broadcast(const WireLine &line);
    void broadcast_all(const QList<WireLine> &lines);

    // The events every player hears (logins, logouts, joins, exits), gathered
    // for a moment into one line of many records: at a full house one line
    // per event to every player made the house's arrival cost the square of
    // its size. A player hears exactly the events after its own login, as
    // before. The values after the records are asked for when the line goes
    // out (the users online then). A window of 0 sends each event at once.
    //
    // Events go in two lanes, each kept in order: presence (logins and
    // logouts) and seats (joins and exits). What a player hears of one lane
    // does not depend on the other, so a lane's events of one kind gather
    // into one line though the other lane's come in between, as they do
    // when a house logs in and sits down at once.
    enum class EventLane { Presence, Seats };
    void broadcast_event(EventLane lane, QStringView command, const QStringList &record,
                         std::function<QStringList()> after = {});
    void set_event_window_ms(int ms) { event_window_ms_ = ms; }
    void flush_events();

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
    void drop_account(ClientSession *session);

    struct Presence {
        int accounts = 0; // logged in on the connection, real and virtual
        quint64 since = 0; // the last event before its first login
    };
    struct PendingEvents {
        EventLane lane;
        QString command;
        QList<QStringList> records;
        QList<quint64> numbers; // each record's event number
        std::function<QStringList()> after;
    };

    QList<ClientSession *> sessions_;
    QHash<ClientSession *, Presence> presence_;
    QList<PendingEvents> pending_;
    quint64 events_ = 0;
    int event_window_ms_ = 0;
    QTimer event_timer_;
    int burst_depth_ = 0;
    QByteArray burst_;
    QHash<qint64, ClientSession *> online_;
    qint64 lines_broadcast_ = 0;
};

} // namespace dk::srv
