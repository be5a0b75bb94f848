#pragma once

#include "core/net/line_reader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QHostAddress;
class QTcpSocket;

namespace dk::srv {

// A protocol client without windows: enciphers requests as the game client
// does and reads the server's plain lines. The server's tests, benches and
// seed recorder are built on it.
class WireClient : public QObject {
    Q_OBJECT
public:
    explicit WireClient(QObject *parent = nullptr);
    ~WireClient() override;

    void connect_to(const QString &host, quint16 port);
    // From a chosen local address, such as 127.0.0.2: the server counts
    // each address on its own.
    void connect_to(const QString &host, quint16 port, const QHostAddress &from);
    bool wait_connected(int timeout_ms = 5000);
    bool is_connected() const;
    // Why the connection failed or ended, as the socket says it.
    QString error_text() const;
    // Closes at once, as a crashed client would.
    void abort();

    // "qz_user_login&" and its values, each followed by "^".
    void send(QStringView command, const QStringList &values = {});
    void send_plain(const QString &plain);
    void send_raw(const QByteArray &bytes);

    // Received lines, kept until taken.
    const QStringList &pending() const { return pending_; }
    void clear() { pending_.clear(); }
    // Takes the first pending line whose name is command, waiting for it up
    // to the timeout; returns its fields (the name is field 0), split as the
    // game client splits them, or an empty list.
    QStringList take(QStringView command, int timeout_ms = 5000);
    // Every pending line of that name, taken, without waiting.
    QList<QStringList> take_all(QStringView command);
    bool has(QStringView command) const;
    // Waits until the server closes the connection.
    bool wait_disconnected(int timeout_ms = 5000);

    // Record values of a numbered record list (fields count, payload).
    static QList<QStringList> records(const QStringList &fields, int count_index);
    static QString command_of(const QString &line);

Q_SIGNALS:
    void line_received(const QString &line);
    void connected();
    void disconnected();

private:
    void on_ready_read();
    qsizetype find(QStringView command) const;

    QTcpSocket *socket_;
    LineReader reader_;
    QStringList pending_;
};

} // namespace dk::srv
