#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace dk::test {

// An in-process, scripted game server for tests: listens on a free loopback
// port, deciphers and records every request the client sends, answers the
// ones a test scripted, and sends any line the test gives it.
class FakeServer : public QObject {
    Q_OBJECT
public:
    using Responder = std::function<QStringList(const QString &request)>;

    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    quint16 port() const;
    bool has_client() const;

    // Every request received so far, deciphered, in order.
    const QStringList &requests() const { return requests_; }
    QStringList requests_starting_with(const QString &command) const;
    void clear_requests() { requests_.clear(); }

    // Waits (handling events) until a request starting with command arrives;
    // returns it, or an empty text after the timeout.
    QString wait_for_request(const QString &command, int timeout_ms = 5000);
    bool wait_for_client(int timeout_ms = 5000);

    // Answers every later request starting with command with the lines the
    // responder returns. A later call for the same command replaces it.
    void respond(const QString &command, Responder responder);
    void respond(const QString &command, const QStringList &lines);

    // Sends plain lines (CR LF appended) to the connected client.
    void send_line(const QString &line);
    void send_lines(const QStringList &lines);
    void send_raw(const QByteArray &bytes);

    // Closes the client's connection from the server side.
    void drop_client();

    // Lines that did not decipher, kept for tests of bad input.
    const QStringList &bad_lines() const { return bad_lines_; }

Q_SIGNALS:
    void request_received(const QString &request);

private:
    void on_new_connection();
    void on_ready_read();

    QTcpServer *server_ = nullptr;
    QPointer<QTcpSocket> client_;
    QByteArray buffer_;
    QStringList requests_;
    QStringList bad_lines_;
    QList<QPair<QString, Responder>> responders_;
};

} // namespace dk::test
