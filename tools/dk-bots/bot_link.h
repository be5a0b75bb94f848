#pragma once

#include "core/net/line_reader.h"
#include "server/net/readiness.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace dk::bots {

// One bot's connection, read and written on its descriptor through the
// process's readiness set, as the server does its sessions. A process holds
// hundreds of bots: Qt's sockets would poll every one of them on each turn of
// the loop and copy every broadcast through a buffer of their own, which was
// most of what a full-house load test measured.
class BotLink : public QObject, private dk::srv::Readiness::Watcher {
    Q_OBJECT
public:
    // readiness must outlive the link.
    explicit BotLink(dk::srv::Readiness &readiness, QObject *parent = nullptr);
    ~BotLink() override;

    // host: an address, or a name looked up here (and waited for). A source
    // address other than null is bound before connecting.
    void connect_to(const QString &host, quint16 port, const QHostAddress &source = {});
    bool is_connected() const { return state_ == State::Connected; }
    // Why the connection failed or ended.
    QString error_text() const { return error_; }
    // Closes at once, as a crashed client would; disconnected() does not
    // follow, as the bot chose it.
    void abort();

    // "qz_user_login&" and its values, each followed by "^", enciphered as the
    // game client does. Requests made while connecting leave once connected.
    void send(QStringView command, const QStringList &values = {});

    // Each line as raw Windows-1252 bytes without its CR LF, valid only during
    // the call: a bot ignores most broadcasts without decoding them.
    using LineHandler = std::function<void(QByteArrayView line)>;
    void set_line_handler(LineHandler handler) { on_line_ = std::move(handler); }

Q_SIGNALS:
    void connected();
    // The server closed the connection, or it failed.
    void disconnected();

private:
    enum class State { Closed, Connecting, Connected };

    void on_readable() override;
    void on_writable() override;
    void finish_connecting();
    void write_outgoing();
    void fail(const QString &why);
    void release();

    dk::srv::Readiness &readiness_;
    int descriptor_ = -1;
    State state_ = State::Closed;
    QString error_;
    LineReader reader_;
    QByteArray outgoing_; // requests the system has not taken yet
    LineHandler on_line_;
};

} // namespace dk::bots
