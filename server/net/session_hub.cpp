/*
 * Keeps the list of connected sessions, maps each logged-in account to the session it speaks on,
 * and sends broadcasts to every session with a player logged in. Plain lines go out at once, or
 * gather in one byte array while a Burst lives. Presence and seat events instead gather per lane
 * into pending record lists that a single-shot timer, or the next plain broadcast, sends. Every
 * event gets a rising number, and each session's Presence keeps the number current at its first
 * login, so a flushed list can be cut down per session.
 */
#include "server/net/session_hub.h"

#include "server/net/client_session.h"
#include "server/net/wire_line.h"

#include <utility>

namespace dk::srv {

SessionHub::SessionHub()
{
    event_timer_.setSingleShot(true);
    // The connection's context is the member timer, so it ends with the hub.
    QObject::connect(&event_timer_, &QTimer::timeout, &event_timer_, [this] { flush_events(); });
}

void SessionHub::add(ClientSession *session)
{
    sessions_.append(session);
}

void SessionHub::remove(ClientSession *session)
{
    sessions_.removeAll(session);
    presence_.remove(session);
    // One session can carry several accounts, so every entry pointing at it is erased, not just
    // the first.
    for (auto it = online_.begin(); it != online_.end();) {
        if (it.value() == session)
            it = online_.erase(it);
        else
            ++it;
    }
}

void SessionHub::log_in(qint64 account_id, ClientSession *session)
{
    ClientSession *before = online_.value(account_id);
    if (before == session)
        return;
    // The account moves from another session: that session loses one account, and its Presence
    // goes once it has none.
    if (before)
        drop_account(before);
    online_.insert(account_id, session);
    Presence &p = presence_[session];
    // Only the first account sets since: with events_ at 7 it becomes 7, and a second login at 12
    // leaves it at 7.
    if (p.accounts++ == 0)
        p.since = events_;
}

void SessionHub::log_out(qint64 account_id)
{
    if (ClientSession *session = online_.take(account_id))
        drop_account(session);
}

void SessionHub::drop_account(ClientSession *session)
{
    const auto it = presence_.find(session);
    // Erasing at zero lets the session's next first login take a fresh since.
    if (it != presence_.end() && --it->accounts <= 0)
        presence_.erase(it);
}

void SessionHub::broadcast_event(EventLane lane, QStringView command, const QStringList &record,
                                 std::function<QStringList()> after)
{
    ++events_;
    if (event_window_ms_ <= 0 || burst_depth_ > 0) {
        // Within a burst the lines already gathered go first, in order.
        broadcast_all(record_lines(command, {record}, after ? after() : QStringList()));
        return;
    }
    // The lane's last line, if it is of this kind; else a new line.
    qsizetype at = pending_.size() - 1;
    // Search backwards for this lane's newest entry and extend it only if it has the same command:
    // with pending [Presence login, Seats join], a login joins entry 0, but a logout appends a new
    // entry.
    while (at >= 0 && pending_[at].lane != lane)
        --at;
    if (at < 0 || pending_[at].command != command) {
        pending_.append(PendingEvents{lane, command.toString(), {}, {}, {}});
        at = pending_.size() - 1;
    }
    PendingEvents &p = pending_[at];
    p.records.append(record);
    p.numbers.append(events_);
    // Only the newest callback is kept; it runs at flush time either way.
    p.after = std::move(after);
    // Started only when idle, so the window runs from the first gathered event and later ones do
    // not stretch it.
    if (!event_timer_.isActive())
        event_timer_.start(event_window_ms_);
}

void SessionHub::flush_events()
{
    // Stopped because a plain broadcast may flush before the timer fires.
    event_timer_.stop();
    if (pending_.isEmpty())
        return;
    // pending_ is emptied before anything is sent, so events raised during the sends gather anew.
    const QList<PendingEvents> pending = std::exchange(pending_, {});
    auto bytes_of = [this](const QList<WireLine> &lines) {
        QByteArray bytes;
        for (const WireLine &l : lines)
            bytes += l.bytes();
        // Counts every encoded line, including those built for a single session.
        lines_broadcast_ += lines.size();
        return bytes;
    };
    for (const PendingEvents &p : pending) {
        const QStringList after = p.after ? p.after() : QStringList();
        const QByteArray all = bytes_of(record_lines(p.command, p.records, after));
        const QList<ClientSession *> targets = sessions_;
        for (ClientSession *s : targets) {
            if (!s->logged_in())
                continue;
            const quint64 since = presence_.value(s).since;
            // With numbers 5, 6, 9 and since 4, all three records go as the shared bytes; with
            // since 6 only record 9 does, encoded separately.
            if (since < p.numbers.first()) {
                s->send_shared(all);
                continue;
            }
            // Logged in while these gathered: only the events after that.
            QList<QStringList> later;
            for (qsizetype i = 0; i < p.records.size(); ++i) {
                if (p.numbers[i] > since)
                    later.append(p.records[i]);
            }
            if (!later.isEmpty())
                s->send_shared(bytes_of(record_lines(p.command, later, after)));
        }
    }
}

void SessionHub::broadcast(const WireLine &line)
{
    flush_events();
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
    // Only the outermost Burst sends; nested ones only lower the depth.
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
