#pragma once

#include "core/net/line_reader.h"
#include "server/net/complaint_log.h"
#include "server/net/readiness.h"
#include "server/net/send_limits.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>

namespace dk::srv {

class WireLine;

// One client connection: frames the incoming bytes into lines, hands each
// armoured line on, and queues the plain response lines. It reads and writes
// the accepted descriptor itself: thousands of idle connections then cost
// their queues and nothing more. A connection carries
// one real player at most, plus, for an administrator, the virtual players
// that the administrator's client logs in on the same connection.
class ClientSession : public QObject, private Readiness::Watcher {
    Q_OBJECT
public:
    // Takes over an accepted, connected descriptor (and closes it when done),
    // watched through readiness, which must outlive the session.
    ClientSession(qintptr descriptor, Readiness &readiness, quint64 id, qsizetype max_line, SendLimits limits,
                  QObject *parent = nullptr);
    ~ClientSession() override;

    quint64 id() const { return id_; }
    QString peer() const;
    // The peer's address without the port.
    QHostAddress peer_host() const;

    // An answer for this connection alone.
    void send(const WireLine &line);
    void send_bytes(const QByteArray &bytes);
    // Bytes that every connection receives: queued by reference, never copied.
    void send_shared(const QByteArray &bytes);
    // Hands what is queued to the system now rather than on the next turn
    // of the event loop.
    void flush();
    // Closes the connection; closed() follows from the event loop.
    void close();
    bool is_open() const;
    // A line that stays incomplete this long closes the connection. 0: never.
    void set_line_timeout(int ms);
    // A connection without a player logged in is closed after this long
    // without a request (a client making an account keeps asking as the
    // player fills in the form; a silent guest only holds a place). 0: never.
    void set_login_timeout(int ms);
    // After each request: the login clock starts over while nobody is
    // logged in here, and stops once somebody is.
    void follow_login();
    // While this says the server still owes the connection an answer (its
    // password check waits in the queue, or a failure is held back), the
    // quiet is the server's, not the guest's: the login clock waits too.
    void set_answer_owed(std::function<bool()> owed) { answer_owed_ = std::move(owed); }
    // The period of the complaints' log (see ComplaintLog).
    void set_complaint_period(int ms) { complaint_period_ms_ = ms; }
    // A line for the log about this connection, its peer in front; a flood
    // of complaints is counted rather than written.
    void complain(Complaint kind, const QString &text);

    // Bytes queued for this client that the system has not taken yet.
    qint64 backlog() const { return queued_bytes_ - front_sent_; }
    // Its own answers wait in bulk: its requests wait unread meanwhile.
    bool answers_waiting() const { return private_bytes_ > limits_.answers_mark; }
    // Whether its queue is short enough to add an avatar download to it.
    bool serves_downloads() const { return backlog() <= limits_.downloads_mark; }

    // The real player logged in here, 0 when none.
    qint64 account_id = 0;
    QString account_name;
    bool is_admin = false;
    // Virtual players logged in through this administrator's connection.
    QSet<qint64> virtual_accounts;

    bool logged_in() const { return account_id != 0; }
    bool speaks_for(qint64 account) const
    {
        return account != 0 && (account == account_id || virtual_accounts.contains(account));
    }

Q_SIGNALS:
    void line_received(dk::srv::ClientSession *session, const QByteArray &line);
    void bad_line(dk::srv::ClientSession *session, const QString &reason);
    void closed(dk::srv::ClientSession *session);

private:
    void enqueue(const QByteArray &bytes, bool shared);
    // Writes what the system takes now; the rest waits for the descriptor
    // to be writable again.
    void pump();
    // Takes the bytes the system accepted off the front of the queue.
    void drop_sent(qint64 sent);
    void on_writable() override { pump(); }
    void on_readable() override;
    void set_reading(bool on);
    // Returns how many lines it took.
    int handle_lines();
    int read_lines();
    void on_disconnected();
    void release_descriptor();
    void timerEvent(QTimerEvent *event) override;

    void follow_partial_line(bool completed_a_line);

    struct Chunk {
        QByteArray bytes;
        bool shared;
    };

    int descriptor_ = -1;
    Readiness &readiness_;
    bool reading_ = true;
    QHostAddress peer_host_;
    quint16 peer_port_ = 0;
    QBasicTimer line_timer_;
    int line_timeout_ms_ = 0;
    QBasicTimer login_timer_;
    std::function<bool()> answer_owed_;
    int login_timeout_ms_ = 0;
    int complaint_period_ms_ = 60'000;
    ComplaintLog *complaints_ = nullptr; // made at the first complaint
    quint64 id_;
    qsizetype max_line_;
    SendLimits limits_;
    LineReader reader_;
    std::deque<Chunk> queue_; // waiting for the system to take them
    qint64 queued_bytes_ = 0;
    qint64 front_sent_ = 0; // of the first chunk, already taken by the system
    qint64 private_bytes_ = 0; // answers among them
    bool turn_scheduled_ = false;
    bool closed_emitted_ = false;
};

} // namespace dk::srv
