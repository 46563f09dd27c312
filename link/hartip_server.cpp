#include "link/hartip_server.h"

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "link/pcap.h"

namespace hartlink {

using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

namespace {

struct SessionState {
    bool open = false;
    std::uint32_t inactivityMs = 0;
};

// What the server sends back for one message, and whether it then ends the connection.
struct Answer {
    std::vector<std::uint8_t> bytes; // empty: no answer
    bool close = false;
};

Answer nak(const hartip::Header& request, hartip::Status status, bool close = false) {
    hartip::Header h;
    h.type = hartip::MessageType::Nak;
    h.id = request.id;
    h.status = static_cast<std::uint8_t>(status);
    h.sequence = request.sequence;
    return {hartip::message(h, {}), close};
}

Answer response(const hartip::Header& request, std::span<const std::uint8_t> body,
                hartip::Status status = hartip::Status::Success, bool close = false) {
    hartip::Header h;
    h.type = hartip::MessageType::Response;
    h.id = request.id;
    h.status = static_cast<std::uint8_t>(status);
    h.sequence = request.sequence;
    return {hartip::message(h, body), close};
}

PcapWriter::Endpoint captureEndpoint(const asio::ip::address& address, std::uint16_t port) {
    PcapWriter::Endpoint e;
    e.port = port;
    if (address.is_v4()) {
        e.ip = address.to_v4().to_bytes();
    } else if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        e.ip = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_bytes();
    }
    return e;
}

} // namespace

struct HartIpServer::Impl {
    asio::io_context io; // first: outlives every socket and handler below
    Responder responder;
    HartIpServerOptions options;
    std::unique_ptr<PcapWriter> capture;
    std::optional<tcp::acceptor> acceptor;
    std::optional<udp::socket> udpSocket;
    std::atomic<std::size_t> sessions{0};
    std::thread thread;

    std::atomic<std::size_t> failedAccepts{0};
    std::optional<asio::steady_timer> acceptPause;
    bool acceptPaused = false;  // waiting for acceptPause or a closed connection
    bool acceptFailing = false; // reported to the log, not yet accepted again

    struct UdpSession {
        SessionState state;
        Clock::time_point lastSeen;
    };
    std::map<udp::endpoint, UdpSession> udpSessions;
    std::optional<asio::steady_timer> sweepTimer;
    std::array<std::uint8_t, 65536> udpIn{};
    udp::endpoint udpFrom;

    Impl(Responder r, HartIpServerOptions o) : responder(std::move(r)), options(std::move(o)) {}

    PcapWriter::Endpoint serverEndpoint() const {
        asio::error_code ec;
        auto address = asio::ip::make_address(options.address, ec);
        if (ec || address.is_unspecified()) {
            address = asio::ip::address_v4::loopback(); // listening everywhere
        }
        return captureEndpoint(address, hartip::kDefaultPort);
    }

    // The answer to one well-framed message of a session.
    Answer handle(SessionState& state, const hartip::Header& h,
                  std::span<const std::uint8_t> body) {
        using hartip::MessageId;
        using hartip::Status;
        if (h.type == hartip::MessageType::Nak || h.type == hartip::MessageType::Error) {
            return {}; // never answer an error with an error
        }
        if (h.type != hartip::MessageType::Request) {
            return nak(h, Status::MessageNotImplemented);
        }
        switch (h.id) {
        case MessageId::SessionInitiate: {
            if (body.size() < hartip::kSessionBodySize) {
                return nak(h, Status::TooFewDataBytes);
            }
            auto session = hartip::decodeSession(body.first<hartip::kSessionBodySize>());
            if (session.hostType > 1) {
                return nak(h, Status::InvalidSelection);
            }
            if (!state.open) {
                if (sessions.fetch_add(1) >= options.maxSessions) {
                    sessions.fetch_sub(1);
                    return nak(h, Status::AllSessionsInUse, true);
                }
                state.open = true;
            }
            const auto asked = session.inactivityMs;
            session.inactivityMs =
                std::clamp(asked, options.minInactivityMs, options.maxInactivityMs);
            state.inactivityMs = session.inactivityMs;
            return response(h, hartip::encodeSession(session),
                            asked == session.inactivityMs ? Status::Success : Status::SetToNearest);
        }
        case MessageId::SessionClose:
            if (!state.open) {
                return nak(h, Status::SessionNotOpen);
            }
            release(state);
            return response(h, {}, Status::Success, true);
        case MessageId::KeepAlive:
            if (!state.open) {
                return nak(h, Status::SessionNotOpen);
            }
            return response(h, {});
        case MessageId::TokenPassingPdu:
            if (!state.open) {
                return nak(h, Status::SessionNotOpen);
            }
            return tokenPassing(h, body);
        }
        return nak(h, Status::MessageNotImplemented);
    }

    // The request is read where it arrived and the reply written straight into the bytes sent.
    Answer tokenPassing(const hartip::Header& h, std::span<const std::uint8_t> body) {
        hart::FrameView request;
        try {
            request = hart::parse(body);
        } catch (const hart::FrameError&) {
            return nak(h, hartip::Status::TooFewDataBytes);
        }
        if (request.type != hart::FrameType::Request) {
            return nak(h, hartip::Status::InvalidSelection);
        }
        std::array<std::uint8_t, hart::kMaxFrame> wire{};
        std::size_t n = 0;
        try {
            n = responder(request, 0, wire);
        } catch (const std::exception&) {
            return nak(h, hartip::Status::Busy); // the device could not answer this time
        }
        if (n == 0) {
            return nak(h, hartip::Status::InvalidSelection); // no device at that address
        }
        return response(h, std::span(wire).first(n));
    }

    void release(SessionState& state) {
        if (state.open) {
            state.open = false;
            sessions.fetch_sub(1);
        }
    }

    // --- TCP ---

    struct Connection : std::enable_shared_from_this<Connection> {
        Impl& server;
        tcp::socket socket;
        asio::steady_timer timer;
        SessionState state;
        std::array<std::uint8_t, hartip::kMaxMessage> in{};
        std::vector<std::uint8_t> out;
        PcapWriter::Endpoint client;
        bool closed = false;

        Connection(Impl& s, tcp::socket sock) : server(s), socket(std::move(sock)), timer(s.io) {
            asio::error_code ec;
            const auto peer = socket.remote_endpoint(ec);
            client = captureEndpoint(peer.address(), peer.port());
        }

        void start() {
            if (server.capture) {
                server.capture->tcpOpen(client, server.serverEndpoint());
            }
            arm();
            readHeader();
        }

        void arm() {
            const auto ms = state.open ? state.inactivityMs : server.options.connectionIdleMs;
            timer.expires_after(std::chrono::milliseconds(ms));
            timer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
                if (!ec) {
                    self->finish(); // inactivity: the session ends
                }
            });
        }

        void readHeader() {
            asio::async_read(socket, asio::buffer(in.data(), hartip::kHeaderSize),
                             [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                                 if (ec) {
                                     self->finish();
                                 } else {
                                     self->onHeader();
                                 }
                             });
        }

        void onHeader() {
            const auto h = hartip::decodeHeader(std::span(in).first<hartip::kHeaderSize>());
            if (h.version != hartip::kVersion) {
                // Nothing after a header of another version can be trusted.
                record(hartip::kHeaderSize);
                send(nak(h, hartip::Status::VersionNotSupported, true));
                return;
            }
            if (h.byteCount < hartip::kHeaderSize || h.byteCount > hartip::kMaxMessage) {
                record(hartip::kHeaderSize);
                send(nak(h, hartip::Status::TooFewDataBytes, true));
                return;
            }
            asio::async_read(
                socket,
                asio::buffer(in.data() + hartip::kHeaderSize, h.byteCount - hartip::kHeaderSize),
                [self = shared_from_this(), h](const asio::error_code& ec, std::size_t) {
                    if (ec) {
                        self->finish();
                    } else {
                        self->onMessage(h);
                    }
                });
        }

        void record(std::size_t n) {
            if (server.capture) {
                server.capture->tcpData(client, server.serverEndpoint(), std::span(in).first(n));
            }
        }

        void onMessage(const hartip::Header& h) {
            record(h.byteCount);
            auto answer = server.handle(
                state, h,
                std::span(in).subspan(hartip::kHeaderSize, h.byteCount - hartip::kHeaderSize));
            if (state.open) {
                arm();
            }
            if (answer.bytes.empty()) {
                readHeader();
            } else {
                send(std::move(answer));
            }
        }

        void send(Answer answer) {
            out = std::move(answer.bytes);
            if (server.capture) {
                server.capture->tcpData(server.serverEndpoint(), client, out);
            }
            asio::async_write(socket, asio::buffer(out),
                              [self = shared_from_this(),
                               close = answer.close](const asio::error_code& ec, std::size_t) {
                                  if (ec || close) {
                                      self->finish();
                                  } else {
                                      self->readHeader();
                                  }
                              });
        }

        void finish() {
            if (closed) {
                return;
            }
            closed = true;
            server.release(state);
            if (server.capture) {
                server.capture->tcpClose(client, server.serverEndpoint());
            }
            asio::error_code ignored;
            timer.cancel();
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
            server.connectionClosed();
        }
    };

    void say(const std::string& line) const {
        if (options.log) {
            options.log(line);
        }
    }

    void accept() {
        acceptor->async_accept([this](const asio::error_code& ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted) {
                return;
            }
            if (ec) {
                acceptFailed(ec);
                return;
            }
            if (acceptFailing) {
                acceptFailing = false;
                say("HART-IP server: accepting connections again");
            }
            asio::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Connection>(*this, std::move(socket))->start();
            accept();
        });
    }

    // A failed accept must not end the server, nor be tried again at once: what made it fail
    // (no file descriptor left in the process or the system) lasts, and the client stays in
    // the listen queue, so an immediate retry fails again and again at full processor load.
    // Accepting pauses until a connection closes (which frees a descriptor) or a while has
    // passed; the open sessions are served meanwhile.
    void acceptFailed(const asio::error_code& ec) {
        ++failedAccepts;
        if (!acceptFailing) {
            acceptFailing = true;
            say("HART-IP server: cannot accept connections (" + ec.message() +
                "); trying again every " + std::to_string(options.acceptRetry.count()) +
                " ms and when a connection closes, open sessions are still served");
        }
        acceptPaused = true;
        acceptPause->expires_after(options.acceptRetry);
        acceptPause->async_wait([this](const asio::error_code& e) {
            if (!e && acceptPaused) {
                acceptPaused = false;
                accept();
            }
        });
    }

    void connectionClosed() {
        if (acceptPaused) {
            acceptPaused = false;
            acceptPause->cancel();
            accept();
        }
    }

    // --- UDP ---

    void receive() {
        udpSocket->async_receive_from(asio::buffer(udpIn), udpFrom,
                                      [this](const asio::error_code& ec, std::size_t n) {
                                          if (ec == asio::error::operation_aborted) {
                                              return;
                                          }
                                          if (!ec) {
                                              datagram(n);
                                          }
                                          receive();
                                      });
    }

    void datagram(std::size_t n) {
        const auto client = captureEndpoint(udpFrom.address(), udpFrom.port());
        if (capture) {
            capture->udp(client, serverEndpoint(), std::span(udpIn).first(n));
        }
        Answer answer;
        hartip::Header h{};
        if (n >= hartip::kHeaderSize) {
            h = hartip::decodeHeader(std::span(udpIn).first<hartip::kHeaderSize>());
        }
        if (n < hartip::kHeaderSize) {
            h.type = hartip::MessageType::Request;
            answer = nak(h, hartip::Status::TooFewDataBytes);
        } else if (h.version != hartip::kVersion) {
            answer = nak(h, hartip::Status::VersionNotSupported);
        } else if (h.byteCount != n) {
            answer = nak(h, hartip::Status::TooFewDataBytes);
        } else {
            auto found = udpSessions.find(udpFrom);
            SessionState state = found == udpSessions.end() ? SessionState{} : found->second.state;
            answer = handle(state, h,
                            std::span(udpIn).subspan(hartip::kHeaderSize, n - hartip::kHeaderSize));
            if (state.open) {
                udpSessions[udpFrom] = {state, Clock::now()};
            } else if (found != udpSessions.end()) {
                udpSessions.erase(found);
            }
        }
        if (!answer.bytes.empty()) {
            if (capture) {
                capture->udp(serverEndpoint(), client, answer.bytes);
            }
            asio::error_code ignored; // a vanished client is no concern of the server
            udpSocket->send_to(asio::buffer(answer.bytes), udpFrom, 0, ignored);
        }
    }

    void sweep() {
        const auto period = std::chrono::milliseconds(
            std::clamp<std::uint32_t>(options.minInactivityMs / 2, 10, 1000));
        sweepTimer->expires_after(period);
        sweepTimer->async_wait([this](const asio::error_code& ec) {
            if (ec) {
                return;
            }
            const auto now = Clock::now();
            for (auto it = udpSessions.begin(); it != udpSessions.end();) {
                auto& s = it->second;
                if (now - s.lastSeen < std::chrono::milliseconds(s.state.inactivityMs)) {
                    ++it;
                    continue;
                }
                release(s.state);
                it = udpSessions.erase(it);
            }
            sweep();
        });
    }

    void bind() {
        asio::error_code ec;
        const auto address = asio::ip::make_address(options.address, ec);
        if (ec) {
            throw LinkError("HART-IP server: bad listen address '" + options.address + "'");
        }
        const auto where = options.address + ":" + std::to_string(options.port);
        if (options.tcp) {
            acceptor.emplace(io);
            const tcp::endpoint endpoint(address, options.port);
            acceptor->open(endpoint.protocol(), ec);
            if (!ec) {
                acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
                acceptor->bind(endpoint, ec);
            }
            if (!ec) {
                acceptor->listen(asio::socket_base::max_listen_connections, ec);
            }
            if (ec) {
                throw LinkError("HART-IP server: cannot listen on TCP " + where + ": " +
                                ec.message());
            }
        }
        if (options.udp) {
            // With port 0, UDP takes the port TCP got, so that one port serves both.
            const std::uint16_t port = acceptor ? acceptor->local_endpoint().port() : options.port;
            udpSocket.emplace(io);
            const udp::endpoint endpoint(address, port);
            udpSocket->open(endpoint.protocol(), ec);
            if (!ec) {
                udpSocket->bind(endpoint, ec);
            }
            if (ec) {
                throw LinkError("HART-IP server: cannot bind UDP " + options.address + ":" +
                                std::to_string(port) + ": " + ec.message());
            }
        }
        if (!options.capturePath.empty()) {
            capture = std::make_unique<PcapWriter>(options.capturePath);
        }
        if (acceptor) {
            acceptPause.emplace(io);
            accept();
        }
        if (udpSocket) {
            sweepTimer.emplace(io);
            receive();
            sweep();
        }
    }
};

HartIpServer::HartIpServer(Responder responder, HartIpServerOptions options)
    : impl_(std::make_shared<Impl>(std::move(responder), std::move(options))) {
    impl_->bind();
}

HartIpServer::~HartIpServer() {
    stop();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
}

std::uint16_t HartIpServer::tcpPort() const {
    return impl_->acceptor ? impl_->acceptor->local_endpoint().port() : 0;
}

std::uint16_t HartIpServer::udpPort() const {
    return impl_->udpSocket ? impl_->udpSocket->local_endpoint().port() : 0;
}

std::size_t HartIpServer::openSessions() const {
    return impl_->sessions.load();
}

std::size_t HartIpServer::failedAccepts() const {
    return impl_->failedAccepts.load();
}

void HartIpServer::run() {
    impl_->io.run();
}

void HartIpServer::start() {
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

void HartIpServer::stop() {
    impl_->io.stop();
}

void serveHartIp(Responder responder, HartIpServerOptions options, const std::stop_token& stop) {
    HartIpServer server(std::move(responder), std::move(options));
    const std::stop_callback onStop(stop, [&server] { server.stop(); });
    server.run();
}

Responder synchronized(const Responder& responder) {
    return responder.synchronized();
}

} // namespace hartlink
