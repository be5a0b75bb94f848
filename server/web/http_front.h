#pragma once

// The web site's HTTP side, built for exposure: it accepts, reads, limits,
// times out and writes, on a thread of its own, and hands each complete
// request to a handler that answers later from any thread. Neither Qt nor
// the HTTP library shows here: the library's headers are slow to compile and
// stay in http_front.cpp.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dk::srv {

struct HttpLimits {
    // Request line and header fields together; a longer request line is
    // answered 414, longer fields 431.
    std::size_t header_bytes = 8 * 1024;
    // A larger body is answered 413 (nothing the site takes needs a body).
    std::size_t body_bytes = 4 * 1024;
    // From the connection (or the first byte of a later request) to the whole
    // request read, however slowly it trickles in; also the time a response
    // may take to leave.
    std::chrono::milliseconds request_timeout{15'000};
    // A kept-alive connection waiting for its next request.
    std::chrono::milliseconds idle_timeout{5'000};
    int max_connections = 512;
    int max_per_address = 16;
    int max_requests_per_connection = 100;
};

struct HttpRequest {
    std::string method; // as sent, "GET", "HEAD", "POST", ...
    std::string target;
    std::string peer; // the client's address, without the port
    std::string accept;
    std::string authorization;
    std::string body;
};

struct HttpAnswer {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent instead of the body when set: a file streamed from disk.
    std::string file;
};

struct HttpTls {
    std::string certificate_file; // PEM, the certificate chain
    std::string key_file;         // PEM
};

class HttpFront {
public:
    // Answers one request; callable from any thread, once.
    using Reply = std::function<void(HttpAnswer)>;
    // Called on the front's thread for every complete request.
    using Handler = std::function<void(HttpRequest, Reply)>;
    // Called on the front's thread with a line for the server's log.
    using Log = std::function<void(const std::string &)>;

    HttpFront(HttpLimits limits, Handler handler, Log log);
    // Stops the thread first: no handler runs once this returns.
    ~HttpFront();

    // address is numeric ("127.0.0.1", "::"); both_protocols takes IPv4
    // clients on an IPv6 any-address too. Starts the thread.
    bool listen(const std::string &address, bool both_protocols, std::uint16_t port, const HttpTls *tls,
                std::string *error);
    std::uint16_t port() const { return port_; }

    struct Core;

private:
    std::shared_ptr<Core> core_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

} // namespace dk::srv
