#pragma once

#include "core/net/line_reader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace dk {

// The one connection to the game server, for the program's life. Lines end
// in CR LF; each complete line is prepared (line end stripped, text cut at a
// NUL, converted from the wire code page) and announced once. Requests go out
// only through send_request. Nothing reconnects: a failure is reported once
// and the program ends when the player has read it.
class WSocketQZ : public QObject {
    Q_OBJECT
public:
    enum class State { NotConnected, Connecting, Connected, Ended };
    Q_ENUM(State)

    static constexpr qsizetype kLineLimit = 262144;

    explicit WSocketQZ(QObject *parent = nullptr);
    ~WSocketQZ() override;

    State state() const { return state_; }
    QString host() const { return host_; }
    quint16 port() const { return port_; }

    void connect_to_server(const QString &host, quint16 port);

    // Closing at program end makes no report.
    void close();

    // Enciphers, armours and sends one plain request line. Returns false (and
    // reports send_failed) when the line cannot be handed to the socket.
    bool send_request(const QString &plain_line);

    // The error numbers the reports show, as the Windows socket layer numbers
    // them, so that a player's report reads the same on every platform.
    static int error_number(QAbstractSocket::SocketError error);

Q_SIGNALS:
    void state_changed(dk::WSocketQZ::State state);
    void line_received(const QString &line);
    void connect_failed(int error_code);
    void disconnected(int error_code);
    void send_failed(const QString &kind, const QString &message);
    // A line longer than the line limit was discarded up to its line end.
    void line_dropped(qsizetype length);
    // Every request as sent (plain text), for logs and tests.
    void request_sent(const QString &plain_line);

private:
    void set_state(State state);
    void on_connected();
    void on_error(QAbstractSocket::SocketError error);
    void on_ready_read();
    void deliver_pending();
    void deliver(QByteArray line);

    QTcpSocket *socket_ = nullptr;
    State state_ = State::NotConnected;
    QString host_;
    quint16 port_ = 0;
    LineReader reader_{kLineLimit};
    QQueue<QByteArray> pending_;
    QTimer *resume_ = nullptr; // the rest of a long run of lines, next turn
    bool closing_ = false;
};

} // namespace dk
