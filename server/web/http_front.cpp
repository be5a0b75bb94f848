// The only translation unit with Boost.Beast and Asio in it; no Qt here.

#include "server/web/http_front.h"

#include "server/net/accept_backoff.h"

#include <array>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <type_traits>
#include <unordered_map>

namespace dk::srv {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;
using namespace std::chrono_literals;

namespace {

// A refused request's last bytes are read (and dropped) this long after the
// answer, so that closing does not reset the connection before the client
// has read why.
constexpr auto kLingerTime = 2000ms;
// A download must keep up this pace on the whole.
constexpr std::uint64_t kSlowestDownloadBytesPerSecond = 16 * 1024;

// Uses Beast's standard reason phrase for the code, such as "Bad Request" for 400.
std::string reason_text(int status)
{
    return std::string(http::obsolete_reason(http::status(status)));
}

// Every answer, pages and refusals alike.
template <class Response> void add_guard_headers(Response &r, bool tls)
{
    // Set on every answer that send builds and on file answers; together they forbid content
    // sniffing, framing and loading from other origins.
    r.set("X-Content-Type-Options", "nosniff");
    r.set("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'self'");
    r.set("Referrer-Policy", "no-referrer");
    r.set("X-Frame-Options", "DENY");
    // Strict-Transport-Security is only sent over TLS, since browsers heed it only there; it holds
    // for one year.
    if (tls)
        r.set(http::field::strict_transport_security, "max-age=31536000");
}

std::string peer_text(const tcp::endpoint &endpoint)
{
    net::ip::address a = endpoint.address();
    // A dual-stack socket sees IPv4 clients as mapped addresses: the caps
    // per address must count them as the IPv4 address they are.
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        a = net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6());
    return a.to_string();
}

bool is_parse_error(const error_code &ec)
{
    // Every Beast HTTP error code shares one category, so this matches any HTTP parse error.
    // end_of_stream and partial_message mean the client stopped sending, so the callers drop the
    // connection for them instead of answering 400.
    return ec.category() == http::make_error_code(http::error::bad_method).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

template <class Stream> class Connection;

} // namespace

struct HttpFront::Core {
    Core(HttpLimits l, Handler h, Log g)
        : limits(l)
        , handler(std::move(h))
        , log(std::move(g))
    {}

    void accept();
    void on_accept(const error_code &ec, tcp::socket socket);
    // Called by each connection's destructor: undoes the counts on_accept raised, and removes an
    // address whose count reaches zero, so the map holds only addresses with open connections.
    void release(const std::string &peer)
    {
        --open;
        auto it = per_address.find(peer);
        if (it != per_address.end() && --it->second <= 0)
            per_address.erase(it);
    }
    // Logs through the throttle; when reports were held back since the last one, their number is
    // appended.
    void complain(LogThrottle &throttle, const std::string &text)
    {
        int held_back = 0;
        if (throttle.due(LogThrottle::Clock::now(), &held_back)) {
            log(held_back ? text + " (" + std::to_string(held_back) + " more since the last report)" : text);
        }
    }

    // Declared before the io_context: connections that die with it still
    // count themselves out here.
    const HttpLimits limits;
    const Handler handler;
    const Log log;
    // Open connections per client address, keyed by the text peer_text gives.
    std::unordered_map<std::string, int> per_address;
    // Open connections in all; with per_address, the two caps that on_accept checks.
    int open = 0;
    AcceptBackoff backoff;
    LogThrottle crowd_log;
    // Set by listen only when TLS is asked for; whether it holds a value picks the stream type of
    // each new connection.
    std::optional<ssl::context> tls;

    // The concurrency hint of 1 matches the single thread that listen starts to run this context.
    net::io_context io{1};
    // Keeps run() from returning while no operation is pending, for example while the acceptor
    // rests; only io.stop() ends it.
    net::executor_work_guard<net::io_context::executor_type> work = net::make_work_guard(io);
    tcp::acceptor acceptor{io};
    // Times the pause after an accept failure before accepting again.
    net::steady_timer rest_timer{io};
    // Connections whose answer is being built: nothing else holds them.
    std::unordered_map<const void *, std::shared_ptr<void>> waiting;
};

namespace {

template <class Stream> class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    // Only the two stream types that on_accept creates are used, so anything but a plain
    // tcp_stream is the TLS stream.
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    // The buffer's maximum is the header limit plus 1024 bytes; a request that fills it yields
    // buffer_overflow, which on_header answers like an oversized header.
    Connection(HttpFront::Core &core, tcp::socket socket, std::string peer)
        : core_(core)
        , stream_(make_stream(std::move(socket), core))
        , peer_(std::move(peer))
        , buffer_(core.limits.header_bytes + 1024)
    {}
    // Runs when the last handler holding the connection is gone, and frees its places under both
    // caps.
    ~Connection() { core_.release(peer_); }

    void start()
    {
        // The first request's deadline runs from the connection: a client
        // that sends nothing, or dribbles, is gone within it.
        lowest().expires_after(core_.limits.request_timeout);
        if constexpr (kTls) {
            // On a failed handshake nothing is answered: the socket is closed, and the connection
            // ends when its last handler returns.
            stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](error_code ec) {
                if (ec)
                    return self->drop();
                self->read_header();
            });
        } else {
            read_header();
        }
    }

    void respond(HttpAnswer answer)
    {
        if (answer.status == 400)
            keep_alive_ = false; // what follows a malformed request cannot be trusted either
        // A file answer goes its own way; a body answer is sent from memory below.
        if (!answer.file.empty())
            return send_file(answer);
        // For HEAD the body is left out, but Content-Length still gives the length the GET
        // answer's body would have.
        if (head_) {
            auto response = std::make_shared<http::response<http::empty_body>>(http::status(answer.status), version_);
            response->set(http::field::content_type, answer.content_type);
            for (const auto &[name, value] : answer.headers)
                response->set(name, value);
            return send(std::move(response), answer.body.size());
        }
        auto response = std::make_shared<http::response<http::string_body>>(http::status(answer.status), version_);
        response->set(http::field::content_type, answer.content_type);
        for (const auto &[name, value] : answer.headers)
            response->set(name, value);
        // The length is read before the body is moved into the response.
        const std::size_t length = answer.body.size();
        response->body() = std::move(answer.body);
        send(std::move(response), length);
    }

private:
    static Stream make_stream(tcp::socket socket, HttpFront::Core &core)
    {
        // The TLS stream wraps a tcp_stream, so lowest() reaches the same timer-carrying layer for
        // both types.
        if constexpr (kTls)
            return Stream(beast::tcp_stream(std::move(socket)), *core.tls);
        else
            return Stream(std::move(socket));
    }

    beast::tcp_stream &lowest() { return beast::get_lowest_layer(stream_); }

    void next_request()
    {
        // Bytes already held belong to a pipelined next request: it is read at once, under the
        // full request deadline.
        if (buffer_.size() > 0) {
            lowest().expires_after(core_.limits.request_timeout);
            return read_header();
        }
        // Idle between requests: a shorter wait, then the full deadline from
        // the first byte of the next request.
        lowest().expires_after(core_.limits.idle_timeout);
        // Waits for the first bytes of the next request, at most 1024 into the shared buffer; EOF,
        // an error or the idle deadline end the connection.
        stream_.async_read_some(buffer_.prepare(1024), [self = this->shared_from_this()](error_code ec, std::size_t n) {
            if (ec)
                return self->drop();
            self->buffer_.commit(n);
            self->lowest().expires_after(self->core_.limits.request_timeout);
            self->read_header();
        });
    }

    void read_header()
    {
        // A fresh parser for each request, since a Beast parser serves one message; it carries the
        // header and body limits.
        parser_.emplace();
        parser_->header_limit(std::uint32_t(core_.limits.header_bytes));
        parser_->body_limit(core_.limits.body_bytes);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = this->shared_from_this()](error_code ec, std::size_t used) { self->on_header(ec, used); });
    }

    void on_header(const error_code &ec, std::size_t used)
    {
        // Both mean the header outgrew its room: 414 when even the request line was too long, 431
        // when the fields were.
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return refuse(request_line_ended() ? 431 : 414);
        // A declared body over the limit is refused before any of it is read.
        if (ec == http::error::body_limit)
            return refuse(413);
        if (is_parse_error(ec))
            return refuse(400);
        if (ec)
            return drop(); // the deadline passed, or the client left
        // A second check against the configured header size, on the bytes the header actually
        // took.
        if (used > core_.limits.header_bytes)
            return refuse(431);
        // A request without a body, such as most GETs, is complete with its header.
        if (parser_->is_done())
            return dispatch();
        // Otherwise the body is read under the same deadline; a body that outgrows the limit or
        // the buffer gets 413.
        http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            if (ec == http::error::body_limit || ec == http::error::buffer_overflow)
                return self->refuse(413);
            if (is_parse_error(ec))
                return self->refuse(400);
            if (ec)
                return self->drop();
            self->dispatch();
        });
    }

    // Whether the request line ended within the limit when the header grew
    // too long: the parser may wait for the end of the whole header before it
    // reads the line, so the bytes still held (from the line's start) tell.
    bool request_line_ended() const
    {
        // A non-empty target shows the parser got past the request line.
        if (!parser_->get().target().empty())
            return true;
        const auto held = buffer_.data();
        // Looks for the line's CRLF in the held bytes: with a limit of 8192 and the CRLF at byte
        // 9000, the answer is 414.
        const auto end = std::string_view(static_cast<const char *>(held.data()), held.size()).find("\r\n");
        return end != std::string_view::npos && end < core_.limits.header_bytes;
    }

    void dispatch()
    {
        // While the answer is built no read is waiting: nothing is read from
        // the client, and the connection is held here.
        lowest().expires_never();
        const auto &request = parser_->get();
        version_ = request.version();
        head_ = request.method() == http::verb::head;
        // served_ counts the connection's requests. With a maximum of 100, the hundredth is
        // answered with the connection closing, even when the client asked to keep it open.
        keep_alive_ = request.keep_alive() && ++served_ < core_.limits.max_requests_per_connection;
        HttpRequest r;
        r.method = std::string(request.method_string());
        r.target = std::string(request.target());
        r.peer = peer_;
        r.accept = std::string(request[http::field::accept]);
        r.authorization = std::string(request[http::field::authorization]);
        // The body is moved out before the parser is reset, which destroys the message.
        r.body = std::move(parser_->get().body());
        parser_.reset();

        // The waiting map keeps the connection alive with no operation pending; the handler's
        // callback holds only a weak pointer.
        core_.waiting[this] = this->shared_from_this();
        HttpFront::Core *core = &core_;
        std::weak_ptr<Connection> weak = this->shared_from_this();
        // The answer comes from another thread: it travels back through the
        // io_context, and finds the connection only if it still waits.
        core_.handler(std::move(r), [core, weak](HttpAnswer answer) {
            // Posting moves the answer onto the io thread, the one that touches waiting and the
            // connection.
            net::post(core->io, [core, weak, answer = std::move(answer)]() mutable {
                auto self = weak.lock();
                if (!self)
                    return;
                // Leaves the waiting map before responding; from here the write's handler holds
                // the connection.
                core->waiting.erase(self.get());
                self->respond(std::move(answer));
            });
        });
    }

    // Content-Length comes from the given length rather than from the body, so a HEAD answer with
    // an empty body still carries the full length.
    template <class Body> void send(std::shared_ptr<http::response<Body>> response, std::size_t length)
    {
        add_guard_headers(*response, kTls);
        response->keep_alive(keep_alive_);
        response->content_length(length);
        // The whole write, slow client included, must finish within the request deadline.
        lowest().expires_after(core_.limits.request_timeout);
        http::async_write(stream_, *response, [self = this->shared_from_this(), response](error_code ec, std::size_t) {
            if (ec)
                return self->drop();
            self->after_response();
        });
    }

    void after_response()
    {
        // A connection that stays open waits for the next request; otherwise it lingers, then
        // closes.
        if (keep_alive_)
            return next_request();
        linger();
    }

    void send_file(const HttpAnswer &answer)
    {
        error_code ec;
        http::file_body::value_type file;
        // file_mode::scan opens the file for reading from start to end; if it cannot be opened,
        // for any reason, the answer is a 404 sent through respond.
        file.open(answer.file.c_str(), beast::file_mode::scan, ec);
        if (ec) {
            HttpAnswer missing;
            missing.status = 404;
            missing.content_type = "text/plain; charset=utf-8";
            missing.body = "There is no such file here.\n";
            return respond(std::move(missing));
        }
        const std::uint64_t size = file.size();
        // HEAD sends the file's size as Content-Length and no body.
        if (head_) {
            auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok, version_);
            response->set(http::field::content_type, answer.content_type);
            return send(std::move(response), size);
        }
        // The response and its serializer live in members because write_file_piece writes them
        // over several asynchronous calls, and the serializer refers to the response.
        file_response_.emplace(http::status::ok, version_);
        file_response_->set(http::field::content_type, answer.content_type);
        for (const auto &[name, value] : answer.headers)
            file_response_->set(name, value);
        add_guard_headers(*file_response_, kTls);
        file_response_->keep_alive(keep_alive_);
        file_response_->body() = std::move(file);
        // prepare_payload sets Content-Length from the file's size.
        file_response_->prepare_payload();
        file_writer_.emplace(*file_response_);
        // The whole download gets the request deadline plus one second per 16 KiB: a 16 MiB file
        // gets 1024 s more.
        download_deadline_ = std::chrono::steady_clock::now() + core_.limits.request_timeout +
                             std::chrono::seconds(size / kSlowestDownloadBytesPerSecond);
        write_file_piece();
    }

    // A download may take long, but it must keep moving: each piece has the
    // request deadline, and the whole a slowest pace.
    void write_file_piece()
    {
        // Each piece must end within the request deadline from now, and never later than the
        // download's deadline.
        lowest().expires_at(
            std::min(download_deadline_, std::chrono::steady_clock::now() + core_.limits.request_timeout));
        http::async_write_some(stream_, *file_writer_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            if (ec)
                return self->drop();
            if (!self->file_writer_->is_done())
                return self->write_file_piece();
            // Resetting releases the file before the next request.
            self->file_writer_.reset();
            self->file_response_.reset();
            self->after_response();
        });
    }

    void refuse(int status)
    {
        // A refusal always closes the connection, and head_ is cleared so the text is sent even
        // for a HEAD request.
        keep_alive_ = false;
        head_ = false;
        // version_ is that of the last dispatched request, or 11 when none was dispatched yet.
        auto response = std::make_shared<http::response<http::string_body>>(http::status(status), version_);
        response->set(http::field::content_type, "text/plain; charset=utf-8");
        // The body is the status and its phrase, such as "400 Bad Request".
        response->body() = std::to_string(status) + " " + reason_text(status) + "\n";
        const std::size_t length = response->body().size();
        send(std::move(response), length);
    }

    // Closes for writing, then reads and drops what the client still sends
    // for a moment: closing with unread bytes would reset the connection and
    // could take the answer with it.
    void linger()
    {
        error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        // The lingering read ends after 2 s, or sooner when the request deadline is shorter.
        lowest().expires_after(std::min<std::chrono::milliseconds>(kLingerTime, core_.limits.request_timeout));
        drain();
    }

    void drain()
    {
        // Reads into a 4096-byte scratch array and discards it, until EOF, an error or the
        // deadline ends the loop in drop.
        lowest().async_read_some(net::buffer(drain_), [self = this->shared_from_this()](error_code ec, std::size_t) {
            if (ec)
                return self->drop();
            self->drain();
        });
    }

    void drop()
    {
        error_code ignored;
        // Closing fails every pending operation of the stream; as their handlers return, the last
        // reference goes and the destructor frees the connection's counts.
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().close();
    }

    HttpFront::Core &core_;
    Stream stream_;
    const std::string peer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    unsigned version_ = 11;
    bool head_ = false;
    bool keep_alive_ = false;
    int served_ = 0;
    std::optional<http::response<http::file_body>> file_response_;
    std::optional<http::response_serializer<http::file_body>> file_writer_;
    std::chrono::steady_clock::time_point download_deadline_;
    std::array<char, 4096> drain_{};
};

} // namespace

void HttpFront::Core::accept()
{
    acceptor.async_accept([this](error_code ec, tcp::socket socket) { on_accept(ec, std::move(socket)); });
}

void HttpFront::Core::on_accept(const error_code &ec, tcp::socket socket)
{
    // Aborted means the acceptor was closed or the io_context stopped, so no new accept is queued.
    if (ec == net::error::operation_aborted)
        return;
    if (ec) {
        // Errors that AcceptBackoff classes as Retry are retried at once; the others rest for the
        // pause that backoff.failed() returns.
        if (AcceptBackoff::classify(ec.value()) == AcceptBackoff::Failure::Retry)
            return accept();
        const auto pause = backoff.failed();
        int held_back = 0;
        // Reports are throttled; held_back counts the failures not reported since the last report.
        if (backoff.log_due(LogThrottle::Clock::now(), &held_back)) {
            log("web port: cannot accept a connection (" + ec.message() + "); resting " +
                std::to_string(pause.count()) + " ms" +
                (held_back ? " (" + std::to_string(held_back) + " more failures since the last report)" : ""));
        }
        rest_timer.expires_after(pause);
        rest_timer.async_wait([this](error_code wait_error) {
            // A canceled wait, as when the io_context stops, does not resume accepting.
            if (!wait_error)
                accept();
        });
        return;
    }
    // Any accepted socket counts as a success for the backoff.
    backoff.succeeded();
    error_code peer_error;
    // The client may already have gone; without an endpoint the socket is dropped and no count is
    // taken.
    const tcp::endpoint endpoint = socket.remote_endpoint(peer_error);
    if (!peer_error) {
        const std::string peer = peer_text(endpoint);
        // operator[] inserts a zero count for a new address; a refused new address has it removed
        // again, so refusals leave no entries.
        int &mine = per_address[peer];
        // With a per-address cap of 8, a ninth connection from one address is closed at once.
        if (open >= limits.max_connections || mine >= limits.max_per_address) {
            if (mine == 0)
                per_address.erase(peer);
            complain(crowd_log, open >= limits.max_connections
                                    ? "web: " + std::to_string(open) + " connections open, refused " + peer
                                    : "web: " + peer + " holds " + std::to_string(mine) + " connections, refused");
            socket.close(peer_error);
        } else {
            // The counts rise before the connection exists and fall in its destructor.
            ++open;
            ++mine;
            if (tls)
                std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(*this, std::move(socket), peer)
                    ->start();
            else
                std::make_shared<Connection<beast::tcp_stream>>(*this, std::move(socket), peer)->start();
        }
    }
    // One accept is queued again after every socket, accepted or refused.
    accept();
}

HttpFront::HttpFront(HttpLimits limits, Handler handler, Log log)
    : core_(std::make_shared<Core>(limits, std::move(handler), std::move(log)))
{}

HttpFront::~HttpFront()
{
    // Stopping the io_context makes run() return on the web thread; after the join, no handler
    // runs while the members are destroyed.
    core_->io.stop();
    if (thread_.joinable())
        thread_.join();
    // Now nothing runs on the front's thread: the connections close here.
}

bool HttpFront::listen(const std::string &address, bool both_protocols, std::uint16_t port, const HttpTls *tls,
                       std::string *error)
{
    try {
        // The TLS context is made before any accept, since on_accept picks the stream type by
        // whether it exists.
        if (tls) {
            core_->tls.emplace(ssl::context::tls_server);
            // Only TLS 1.2 and later are offered, without renegotiation or compression.
            core_->tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                                    ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                                    ssl::context::single_dh_use | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
            core_->tls->use_certificate_chain_file(tls->certificate_file);
            core_->tls->use_private_key_file(tls->key_file, ssl::context::pem);
        }
        const tcp::endpoint endpoint(net::ip::make_address(address), port);
        tcp::acceptor &a = core_->acceptor;
        a.open(endpoint.protocol());
        // Lets a restarted server bind the port while old connections still linger on it.
        a.set_option(tcp::acceptor::reuse_address(true));
        // With both protocols, an IPv6 socket also takes IPv4 clients, as mapped addresses that
        // peer_text turns back.
        if (endpoint.address().is_v6())
            a.set_option(net::ip::v6_only(!both_protocols));
        a.bind(endpoint);
        a.listen(1024);
        // Read back from the socket, so a requested port 0 yields the port the system picked.
        port_ = a.local_endpoint().port();
    } catch (const boost::system::system_error &e) {
        // Any setup failure thrown as a system_error (a bad address, a busy port, an unreadable
        // certificate or key) returns its message.
        if (error)
            *error = e.code().message();
        return false;
    }
    // The first accept is queued before the thread starts running the io_context.
    core_->accept();
    thread_ = std::thread([core = core_.get()] {
        for (;;) {
            try {
                // Thanks to the work guard, run() returns only after io.stop(). An exception
                // thrown by a handler is logged and run() is entered again, which Asio allows
                // without restart().
                core->io.run();
                return;
            } catch (const std::exception &e) {
                // One connection's trouble must not end the site.
                core->log(std::string("web: ") + e.what());
            }
        }
    });
    // The name shows in thread lists; Linux caps it at 15 characters.
    pthread_setname_np(thread_.native_handle(), "dk-web");
    return true;
}

} // namespace dk::srv
