#include "core/net/wsocket_qz.h"

#include "core/net/code_page.h"
#include "core/net/wire_codec.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace dk {

WSocketQZ::WSocketQZ(QObject *parent)
    : QObject(parent)
    , socket_(new QTcpSocket(this))
    , resume_(new QTimer(this))
{
    setObjectName(QStringLiteral("WSocketQZ"));
    resume_->setSingleShot(true);
    resume_->setInterval(0);
    connect(resume_, &QTimer::timeout, this, &WSocketQZ::deliver_pending);
    connect(socket_, &QTcpSocket::connected, this, &WSocketQZ::on_connected);
    connect(socket_, &QTcpSocket::errorOccurred, this, &WSocketQZ::on_error);
    // channelReadyRead, not readyRead: Qt does not emit readyRead again while
    // its slot runs, so a handler that opened a modal box from in there would
    // stop the reading until the box closed. channelReadyRead also comes
    // through the box's loop, and the lines read there are handled there.
    connect(socket_, &QTcpSocket::channelReadyRead, this, &WSocketQZ::on_ready_read);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (state_ == State::Connected && !closing_) {
            set_state(State::Ended);
            Q_EMIT disconnected(0);
        }
    });
}

WSocketQZ::~WSocketQZ()
{
    close();
}

int WSocketQZ::error_number(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 0; // an orderly close
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10065;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    case QAbstractSocket::OperationError: return 10057;
    default: return 10050;
    }
}

void WSocketQZ::set_state(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT state_changed(state);
}

void WSocketQZ::connect_to_server(const QString &host, quint16 port)
{
    host_ = host;
    port_ = port;
    closing_ = false;
    set_state(State::Connecting);
    socket_->connectToHost(host, port);
}

void WSocketQZ::close()
{
    closing_ = true;
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        // A request sent just before the end (the logout) must still leave:
        // hand what is buffered to the system before the socket goes.
        socket_->flush();
        socket_->abort();
    }
    reader_.clear();
    pending_.clear();
    resume_->stop();
}

void WSocketQZ::on_connected()
{
    set_state(State::Connected);
}

void WSocketQZ::on_error(QAbstractSocket::SocketError error)
{
    if (closing_)
        return;
    if (state_ == State::Connecting) {
        set_state(State::Ended);
        Q_EMIT connect_failed(error_number(error));
    } else if (state_ == State::Connected) {
        set_state(State::Ended);
        Q_EMIT disconnected(error_number(error));
    }
}

bool WSocketQZ::send_request(const QString &plain_line)
{
    if (state_ != State::Connected || socket_->state() != QAbstractSocket::ConnectedState) {
        Q_EMIT send_failed(QStringLiteral("ESocketException"),
                           QStringLiteral("Socket is not connected (#10057 in Send)"));
        return false;
    }
    const QByteArray wire = encode_request(plain_line, true);
    if (socket_->write(wire) != wire.size()) {
        Q_EMIT send_failed(QStringLiteral("ESocketException"),
                           socket_->errorString() + QStringLiteral(" (#10057 in Send)"));
        return false;
    }
    Q_EMIT request_sent(plain_line);
    return true;
}

void WSocketQZ::on_ready_read()
{
    reader_.read_from(*socket_);
    reader_.take_lines(
        [this](QByteArrayView line) { pending_.enqueue(line.toByteArray()); },
        [this](qsizetype length) { Q_EMIT line_dropped(length); });
    deliver_pending();
}

// Half a frame. At a full house the server sends a round's winners or a
// burst of joins as several long lines at once; handled in one go they held
// the window still for most of a tenth of a second.
constexpr qint64 kDeliveryBudgetNs = 8'000'000;

void WSocketQZ::deliver_pending()
{
    // A handler may open a modal window whose loop reads the socket again;
    // lines are taken from one queue, so they still start in arrival order.
    // Past the budget the rest waits for the next turn of the event loop, so
    // that the window repaints and takes input in between.
    QElapsedTimer spent;
    spent.start();
    while (!pending_.isEmpty() && state_ == State::Connected && !closing_) {
        if (spent.nsecsElapsed() >= kDeliveryBudgetNs) {
            resume_->start();
            return;
        }
        deliver(pending_.dequeue());
    }
}

void WSocketQZ::deliver(QByteArray line)
{
    // The text of a line ends at its first NUL byte.
    const qsizetype nul = line.indexOf('\0');
    if (nul >= 0)
        line.truncate(nul);
    if (line.isEmpty())
        return;
    if (line.endsWith("\r\n"))
        line.chop(2);
    Q_EMIT line_received(from_wire(line));
}

} // namespace dk
