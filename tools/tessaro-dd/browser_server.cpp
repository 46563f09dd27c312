// The device browser's HTTP side: cpp-httplib serving the page and the JSON API. Only
// tessaro-dd-serve and the tests link it, so the other verbs start without loading the HTTP,
// TLS and compression libraries.
#include <arpa/inet.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <list>
#include <mutex>
#include <optional>
#include <random>

#include "edge.h"
#include "serve.h"
#include "web_assets.h"

namespace tool {

std::string newToken() {
    // std::random_device reads the kernel's random source (getrandom or /dev/urandom).
    std::random_device random;
    std::string token;
    static constexpr std::string_view kHex = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = random();
        for (int k = 0; k < 8; ++k) {
            token.push_back(kHex[word & 0xFU]);
            word >>= 4U;
        }
    }
    return token;
}

bool sameToken(std::string_view given, std::string_view expected) {
    // Every byte of the expected token is compared whatever the given one holds.
    unsigned difference = given.size() == expected.size() ? 0U : 1U;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char g = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned>(static_cast<unsigned char>(g) ^
                                            static_cast<unsigned char>(expected[i]));
    }
    return difference == 0;
}

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

void reply(httplib::Response& res, const Json& body, int status = 200) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                    kJson);
}

void refuse(httplib::Response& res, int status, const std::string& message) {
    // Messages quote what was given in short; one that still runs long (a parser's message
    // with the text it stopped at) is cut, never echoing a request back.
    constexpr std::size_t kLongest = 400;
    std::string shown = message;
    if (shown.size() > kLongest) {
        std::size_t end = kLongest;
        while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0U) == 0x80U) {
            --end;
        }
        shown = shown.substr(0, end) + "…";
    }
    reply(res,
          {
              {"error", shown}
    },
          status);
}

std::string language(const httplib::Request& req) {
    std::string lang = req.get_param_value("lang");
    // A language tag is a few letters or digits; anything else shows the default text.
    if (lang.size() > 8 ||
        lang.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos) {
        return {};
    }
    return lang;
}

nlohmann::json body(const httplib::Request& req) {
    if (!isUtf8(req.body)) {
        throw ApiError(400, "the request body is not UTF-8 text");
    }
    try {
        return nlohmann::json::parse(req.body);
    } catch (const nlohmann::json::exception& e) {
        throw ApiError(400, std::string("the request body is no JSON: ") + e.what());
    }
}

std::string stringField(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_string()) {
        throw ApiError(400, std::string("\"") + key + "\" (text) is missing");
    }
    return j[key].get<std::string>();
}

// The page with its style sheets and scripts inlined: one request opens it.
std::string page() {
    std::string html(webFile("index.html"));
    const auto inline_ = [&](std::string_view marker, std::string_view content) {
        const auto at = html.find(marker);
        if (at != std::string::npos) {
            html.replace(at, marker.size(), content);
        }
    };
    inline_("/*uPlot.min.css*/", webFile("uPlot.min.css"));
    inline_("/*style.css*/", webFile("style.css"));
    inline_("/*uPlot.iife.min.js*/", webFile("uPlot.iife.min.js"));
    inline_("/*app.js*/", webFile("app.js"));
    return html;
}

// Whether `name` is an IP address written as one: a dotted IPv4 address or a bracketed IPv6
// address. A name that DNS resolves is none.
bool ipLiteral(const std::string& name) {
    in6_addr address{};
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        return ::inet_pton(AF_INET6, name.substr(1, name.size() - 2).c_str(), &address) == 1;
    }
    return ::inet_pton(AF_INET, name.c_str(), &address) == 1;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The address of the peer of a connected socket ("" when it has none).
std::string peerAddress(int socket) {
    sockaddr_storage peer{};
    socklen_t size = sizeof(peer);
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0) { // NOLINT
        return {};
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    const void* raw =
        peer.ss_family == AF_INET6
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr) // NOLINT
            : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&peer)->sin_addr);  // NOLINT
    return ::inet_ntop(peer.ss_family, raw, text.data(), text.size()) != nullptr ? text.data()
                                                                                 : std::string();
}

using Clock = std::chrono::steady_clock;

// A connection's reads with one deadline for the whole request: a client that sends its
// request a byte at a time, or not at all, is let go when the time is up.
class DeadlineStream final : public httplib::Stream {
  public:
    DeadlineStream(int socket, Clock::time_point deadline) : socket_(socket), deadline_(deadline) {}

    [[nodiscard]] bool is_readable() const override {
        return offset_ < size_ || wait(POLLIN, deadline_);
    }
    [[nodiscard]] bool is_writable() const override {
        return wait(POLLOUT, Clock::now() + kWriteTime);
    }
    ssize_t read(char* ptr, size_t size) override {
        if (offset_ == size_) {
            if (!wait(POLLIN, deadline_)) {
                return -1;
            }
            const ssize_t got = ::recv(socket_, buffer_.data(), buffer_.size(), 0);
            if (got <= 0) {
                return got;
            }
            offset_ = 0;
            size_ = static_cast<std::size_t>(got);
        }
        const std::size_t n = std::min(size, size_ - offset_);
        std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(offset_), n, ptr);
        offset_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        return ::send(socket_, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peerAddress(socket_);
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip.clear();
        port = 0;
    }
    [[nodiscard]] int socket() const override { return socket_; }

  private:
    static constexpr std::chrono::seconds kWriteTime{5};

    // Whether the socket is ready for `events` before `until`.
    [[nodiscard]] bool wait(short events, Clock::time_point until) const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd p{socket_, events, 0};
        return ::poll(&p, 1, static_cast<int>(left)) > 0;
    }

    int socket_;
    Clock::time_point deadline_;
    std::array<char, 4096> buffer_{};
    std::size_t offset_ = 0;
    std::size_t size_ = 0;
};

} // namespace

// cpp-httplib's server with a gate in front of its workers. Each connection must bring a whole
// request within the request time of connecting (or of its first byte, on a kept-alive
// connection), and one client holds at most `perClient` connections: a client's new connection
// beyond that closes the one of its connections that has waited longest without a request in
// progress (a browser's connections always bring theirs at once), or is closed itself when all
// are busy. So connections that send nothing never hold every worker.
class GatedServer final : public httplib::Server {
  public:
    explicit GatedServer(const ServerLimits& limits) : limits_(limits) {
        new_task_queue = [workers = static_cast<std::size_t>(limits.workers)] {
            return new httplib::ThreadPool(workers);
        };
    }

    // cpp-httplib listens with a queue of 5 connections not yet accepted: a burst of
    // connections beyond that has the system drop the next ones, the page's among them, for a
    // second or more. Listening again on a bound socket takes the system's longest queue.
    void widenBacklog() {
        if (svr_sock_ != INVALID_SOCKET) {
            ::listen(svr_sock_, SOMAXCONN);
        }
    }

    // Called by the pre-routing handler: the connection this thread serves has its request.
    static void requestArrived() {
        if (current_ != nullptr) {
            const std::lock_guard lock(current_->gate->mutex_);
            current_->busy = true;
        }
    }

  private:
    struct Connection {
        GatedServer* gate;
        int socket;
        std::string client;
        Clock::time_point since; // when it began to wait for a request
        bool busy = false;
        bool evicted = false;
    };

    bool process_and_close_socket(int socket) override {
        auto connection = admit(socket);
        bool served = false;
        if (connection) {
            current_ = &**connection;
            served = serve(**connection);
            current_ = nullptr;
            leave(*connection);
        }
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        return served;
    }

    std::optional<std::list<Connection>::iterator> admit(int socket) {
        const std::string client = peerAddress(socket);
        const std::lock_guard lock(mutex_);
        std::list<Connection>::iterator oldest = connections_.end();
        int held = 0;
        for (auto it = connections_.begin(); it != connections_.end(); ++it) {
            if (it->client != client || it->evicted) {
                continue;
            }
            ++held;
            if (!it->busy && (oldest == connections_.end() || it->since < oldest->since)) {
                oldest = it;
            }
        }
        if (held >= limits_.perClient) {
            if (oldest == connections_.end()) {
                return std::nullopt;
            }
            // Its worker sees the connection end and lets it go.
            ::shutdown(oldest->socket, SHUT_RDWR);
            oldest->evicted = true;
        }
        return connections_.insert(connections_.end(),
                                   Connection{this, socket, client, Clock::now()});
    }

    void leave(std::list<Connection>::iterator connection) {
        const std::lock_guard lock(mutex_);
        connections_.erase(connection);
    }

    // Whether the socket has something to read before `until` (false once the server stops).
    bool readable(int socket, Clock::time_point until) const {
        constexpr auto kSlice = std::chrono::milliseconds(100);
        while (svr_sock_ != INVALID_SOCKET) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::min(until - Clock::now(), Clock::duration(kSlice)));
            if (left.count() <= 0) {
                return false;
            }
            pollfd p{socket, POLLIN, 0};
            if (const int ready = ::poll(&p, 1, static_cast<int>(left.count())); ready != 0) {
                return ready > 0;
            }
        }
        return false;
    }

    bool serve(Connection& connection) {
        auto waitUntil = connection.since + limits_.request;
        for (int count = limits_.keepAliveRequests; count > 0; --count) {
            if (!readable(connection.socket, waitUntil)) {
                return true;
            }
            const auto deadline =
                count == limits_.keepAliveRequests ? waitUntil : Clock::now() + limits_.request;
            DeadlineStream stream(connection.socket, deadline);
            bool closed = false;
            const bool last = count == 1 || svr_sock_ == INVALID_SOCKET;
            if (!process_request(stream, last, closed, nullptr) || closed) {
                return false;
            }
            const std::lock_guard lock(mutex_);
            connection.busy = false;
            connection.since = Clock::now();
            waitUntil = connection.since + limits_.keepAlive;
        }
        return true;
    }

    ServerLimits limits_;
    std::mutex mutex_; // guards connections_ and their busy and since
    std::list<Connection> connections_;
    static thread_local Connection* current_;
};

thread_local GatedServer::Connection* GatedServer::current_ = nullptr;

struct BrowserServer::Impl {
    DeviceBrowser& browser;
    GatedServer server;
    std::string page;
    std::string address; // as bound, lower case
    int port = 0;
    std::vector<std::string> allowedHosts;

    Impl(DeviceBrowser& b, const ServerLimits& limits)
        : browser(b), server(limits), page(tool::page()) {
        // The page opens its first menu at once, without waiting for the tree to say which.
        const std::string marker = "data-start=\"root_menu\"";
        if (const auto at = page.find(marker); at != std::string::npos && !browser.live()) {
            page.replace(at, marker.size(), "data-start=\"offline_root_menu\"");
        }
    }

    // Whether `host` (a Host header, or the part of an Origin after "http://") names this
    // server: one of its names and its port.
    [[nodiscard]] bool namesThisServer(const std::string& given) const {
        const std::string host = lowerCase(given);
        std::string name;
        std::string rest;
        if (host.starts_with('[')) {
            const auto close = host.find(']');
            if (close == std::string::npos) {
                return false;
            }
            name = host.substr(0, close + 1);
            rest = host.substr(close + 1);
        } else {
            const auto colon = host.find(':');
            name = host.substr(0, colon);
            rest = colon == std::string::npos ? "" : host.substr(colon);
        }
        const auto givenPort = rest.empty()            ? std::optional<std::int64_t>(80)
                               : rest.starts_with(':') ? parseInteger(rest.substr(1))
                                                       : std::nullopt;
        if (!givenPort || *givenPort != port || name.empty()) {
            return false;
        }
        const bool loopback =
            address == "localhost" || address == "::1" || address.starts_with("127.");
        const bool everywhere = address == "0.0.0.0" || address == "::" || address.empty();
        const std::string bound =
            address.find(':') != std::string::npos ? "[" + address + "]" : address;
        return name == bound ||
               ((loopback || everywhere) &&
                (name == "localhost" || name == "127.0.0.1" || name == "[::1]")) ||
               (everywhere && ipLiteral(name)) ||
               std::find(allowedHosts.begin(), allowedHosts.end(), name) != allowedHosts.end();
    }

    // Runs a handler, turning refusals into their status and a JSON error.
    template <class F> auto guarded(F f) {
        return [f](const httplib::Request& req, httplib::Response& res) {
            try {
                reply(res, f(req));
            } catch (const ApiError& e) {
                refuse(res, e.status, e.what());
            } catch (const UsageError& e) {
                refuse(res, 400, e.what());
            } catch (const host::Error& e) {
                refuse(res, 500, "the call failed: " + toDisplay(e.message()));
            } catch (const std::exception& e) {
                refuse(res, 500, e.what());
            }
        };
    }
};

BrowserServer::BrowserServer(DeviceBrowser& browser, std::string token, ServerLimits limits)
    : impl_(std::make_unique<Impl>(browser, limits)), token_(std::move(token)) {
    auto& srv = impl_->server;
    auto& b = impl_->browser;
    srv.set_payload_max_length(4U << 20U); // a data set is a few kilobytes
    srv.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        GatedServer::requestArrived();
        // cpp-httplib compresses every text answer at brotli's slowest setting whenever the
        // browser offers it, which costs far more than it saves on loopback: offer nothing.
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding"); // NOLINT
        // A page of another site that had its name resolve to this machine (DNS rebinding)
        // names its own host; a form or script of another site names its own origin.
        const std::string host = req.get_header_value("Host");
        if (!impl_->namesThisServer(host)) {
            refuse(res, 403, "this server does not answer to the host " + quotedExcerpt(host));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method != "GET" && req.has_header("Origin") &&
            lowerCase(req.get_header_value("Origin")) != "http://" + lowerCase(host)) {
            refuse(res, 403,
                   "a request from " + quotedExcerpt(req.get_header_value("Origin")) +
                       " may not change anything here");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The page itself carries the token in its URL; every other request in a header.
        std::string given = req.get_header_value("X-Tessaro-Token");
        if (given.empty() && req.path == "/") {
            given = req.get_param_value("token");
        }
        if (!sameToken(given, token_)) {
            if (req.path == "/") {
                res.status = 403;
                res.set_content("Open the address that tessaro-dd serve printed: it holds the "
                                "token of this start.\n",
                                "text/plain; charset=utf-8");
            } else {
                refuse(res, 403, "this request does not carry the token of this start");
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    srv.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                       "img-src data:; connect-src 'self'");
        res.set_content(impl_->page, "text/html; charset=utf-8");
    });
    srv.Get("/api/identity", impl_->guarded([&b](const httplib::Request& req) {
        return b.identity(language(req));
    }));
    srv.Get("/api/tree",
            impl_->guarded([&b](const httplib::Request& req) { return b.tree(language(req)); }));
    srv.Get(R"(/api/menu/([A-Za-z0-9_]+))", impl_->guarded([&b](const httplib::Request& req) {
        return b.menu(req.matches[1], language(req), req.get_param_value("read") == "1");
    }));
    srv.Get(R"(/api/variable/([A-Za-z0-9_]+))", impl_->guarded([&b](const httplib::Request& req) {
        return b.variable(req.matches[1], language(req));
    }));
    srv.Get("/api/values", impl_->guarded([&b](const httplib::Request& req) {
        std::vector<std::string> names;
        std::string list = req.get_param_value("names");
        for (std::size_t start = 0; start <= list.size();) {
            const auto comma = std::min(list.find(',', start), list.size());
            if (comma > start) {
                names.push_back(list.substr(start, comma - start));
            }
            start = comma + 1;
        }
        return b.values(names, language(req), req.get_param_value("read") == "1");
    }));
    srv.Post("/api/write", impl_->guarded([&b](const httplib::Request& req) {
        const auto j = body(req);
        return b.write(stringField(j, "name"), stringField(j, "value"), language(req));
    }));
    srv.Get("/api/status",
            impl_->guarded([&b](const httplib::Request& req) { return b.status(language(req)); }));
    srv.Get("/api/upload", impl_->guarded([&b](const httplib::Request&) { return b.upload(); }));
    srv.Post("/api/download", impl_->guarded([&b](const httplib::Request& req) {
        return b.download(body(req), language(req), req.get_param_value("to_other_device") == "1");
    }));
    srv.Get("/api/trend", impl_->guarded([&b](const httplib::Request& req) {
        const auto since = parseInteger(req.get_param_value("since"));
        return b.trend(since && *since > 0 ? static_cast<std::uint64_t>(*since) : 0);
    }));
    srv.Get("/api/method",
            impl_->guarded([&b](const httplib::Request&) { return b.methodState(); }));
    srv.Post("/api/method/run", impl_->guarded([&b](const httplib::Request& req) {
        return b.startMethod(stringField(body(req), "name"), language(req));
    }));
    srv.Post("/api/method/answer", impl_->guarded([&b](const httplib::Request& req) {
        return b.answerMethod(body(req));
    }));
    srv.Post("/api/method/abort",
             impl_->guarded([&b](const httplib::Request&) { return b.abortMethod(); }));
}

BrowserServer::~BrowserServer() {
    stop();
}

int BrowserServer::bind(const std::string& address, int port) {
    impl_->address = lowerCase(address);
    if (port == 0) {
        const int bound = impl_->server.bind_to_any_port(address);
        if (bound < 0) {
            throw std::runtime_error("cannot listen on " + address);
        }
        impl_->port = bound;
        impl_->server.widenBacklog();
        return bound;
    }
    if (!impl_->server.bind_to_port(address, port)) {
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    }
    impl_->port = port;
    impl_->server.widenBacklog();
    return port;
}

void BrowserServer::allowHost(const std::string& name) {
    impl_->allowedHosts.push_back(lowerCase(name));
}

void BrowserServer::run() {
    impl_->server.listen_after_bind();
}

void BrowserServer::stop() {
    impl_->server.stop();
}

} // namespace tool
