/*
 * Wraps one TCP socket for a protocol client. Outgoing requests are built, enciphered by
 * encode_request and written; incoming bytes are cut into lines by the LineReader, decoded,
 * appended to pending_ and announced through line_received. take and take_all remove lines from
 * pending_ by command name, and take spins a local event loop until the line arrives, the deadline
 * passes or the connection ends.
 */
#include "server/client/wire_client.h"

#include "core/net/code_page.h"
#include "core/net/wire_codec.h"
#include "core/net/wire_text.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace dk::srv {

WireClient::WireClient(QObject *parent)
    : QObject(parent)
    , socket_(new QTcpSocket(this))
{
    connect(socket_, &QTcpSocket::readyRead, this, &WireClient::on_ready_read);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        // Disables Nagle's delay so that short request lines leave at once.
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Q_EMIT connected();
    });
    connect(socket_, &QTcpSocket::disconnected, this, &WireClient::disconnected);
}

WireClient::~WireClient() = default;

void WireClient::connect_to(const QString &host, quint16 port)
{
    socket_->connectToHost(host, port);
}

void WireClient::connect_to(const QString &host, quint16 port, const QHostAddress &from)
{
    // Binding first makes the connection start from that local address.
    socket_->bind(from);
    socket_->connectToHost(host, port);
}

bool WireClient::wait_connected(int timeout_ms)
{
    if (is_connected())
        return true;
    QEventLoop loop;
    // A timeout, a success or an error each end the wait; the result comes from the socket state,
    // so a timeout and a failure both give false.
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    connect(socket_, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    connect(socket_, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    loop.exec();
    return is_connected();
}

bool WireClient::is_connected() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

QString WireClient::error_text() const
{
    return socket_->errorString();
}

void WireClient::abort()
{
    socket_->abort();
}

void WireClient::send(QStringView command, const QStringList &values)
{
    send_plain(request_line(command, values));
}

void WireClient::send_plain(const QString &plain)
{
    send_raw(encode_request(plain, true));
}

void WireClient::send_raw(const QByteArray &bytes)
{
    // Writes made while not connected are dropped without notice.
    if (is_connected())
        socket_->write(bytes);
}

QString WireClient::command_of(const QString &line)
{
    const qsizetype amp = line.indexOf(u'&');
    return amp < 0 ? line : line.left(amp);
}

void WireClient::on_ready_read()
{
    reader_.read_from(*socket_);
    reader_.take_lines(
        [this](QByteArrayView line) {
            // The over-long callback does nothing, so such lines never reach pending_.
            line.chop(2); // CR LF
            const QString text = from_wire(line);
            pending_.append(text);
            Q_EMIT line_received(text);
        },
        [](qsizetype) {});
}

qsizetype WireClient::find(QStringView command) const
{
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (command_of(pending_[i]) == command)
            return i;
    }
    return -1;
}

bool WireClient::has(QStringView command) const
{
    return find(command) >= 0;
}

QStringList WireClient::take(QStringView command, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    qsizetype i;
    while ((i = find(command)) < 0 && !deadline.hasExpired()) {
        QEventLoop loop;
        // The wait is kept at 1 ms or more, and any new line, not only the one wanted, wakes the
        // loop so that find can run again.
        QTimer::singleShot(qMax<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
        connect(this, &WireClient::line_received, &loop, &QEventLoop::quit);
        connect(socket_, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        loop.exec();
        // Once the connection is gone, no later line can come.
        if (!is_connected() && find(command) < 0)
            break;
    }
    // Catches a line that arrived during the last wait before the deadline ran out.
    if (i < 0 && (i = find(command)) < 0)
        return {};
    const QString line = pending_.takeAt(i);
    return split_fields(line, kLineSeparators);
}

QList<QStringList> WireClient::take_all(QStringView command)
{
    QList<QStringList> out;
    qsizetype i;
    // takeAt moves later lines down, so each search starts again from the front and the order of
    // arrival is kept.
    while ((i = find(command)) >= 0)
        out.append(split_fields(pending_.takeAt(i), kLineSeparators));
    return out;
}

bool WireClient::wait_disconnected(int timeout_ms)
{
    if (!is_connected())
        return true;
    QEventLoop loop;
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    connect(socket_, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    loop.exec();
    return !is_connected();
}

QList<QStringList> WireClient::records(const QStringList &fields, int count_index)
{
    QList<QStringList> out;
    if (fields.size() <= count_index)
        return out;
    // With fields "x", "2", payload and a count_index of 1, the count is 2; a field that is not a
    // number counts 0, and a missing payload reads as empty.
    const int count = fields[count_index].toInt();
    const QString payload = fields.value(count_index + 1);
    for (const QString &r : read_records(count, payload))
        out.append(split_fields(r, kRecordSeparators));
    return out;
}

} // namespace dk::srv
