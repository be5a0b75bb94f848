#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QTcpSocket;
class QTimer;

namespace dk::srv {

class WireLine;

// One client connection: frames the incoming bytes into lines, hands each
// armoured line on, and queues the plain response lines. A connection carries
// one real player at most, plus, for an administrator, the virtual players
// that the administrator's client logs in on the same connection.
class ClientSession : public QObject {
    Q_OBJECT
public:
    ClientSession(QTcpSocket *socket, quint64 id, qsizetype max_line, qint64 max_backlog, QObject *parent = nullptr);
    ~ClientSession() override;

    quint64 id() const { return id_; }
    QString peer() const;
    // The peer's address without the port (null once the socket is gone).
    QHostAddress peer_host() const;

    void send(const WireLine &line);
    void send_bytes(const QByteArray &bytes);
    // Hands what is queued to the system now rather than on the next turn
    // of the event loop.
    void flush();
    // Closes the connection; closed() follows from the event loop.
    void close();
    bool is_open() const;
    // A line that stays incomplete this long closes the connection (a quiet
    // connection stays: a player may sit at the login dialog for minutes).
    // 0: never.
    void set_line_timeout(int ms);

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
    void on_ready_read();
    void on_disconnected();

    void follow_partial_line(bool completed_a_line);

    QPointer<QTcpSocket> socket_;
    QTimer *line_timer_ = nullptr;
    quint64 id_;
    qsizetype max_line_;
    qint64 max_backlog_;
    QByteArray buffer_;
    bool discarding_ = false; // inside a line that was already too long
    bool closed_emitted_ = false;
};

} // namespace dk::srv
