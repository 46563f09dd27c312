// HART-IP servers for tests (TCP and UDP) that answer session messages properly and
// token-passing PDUs with whatever bytes a test scripts, so that clients meet replies no real
// server sends.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <functional>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>

#include "link/hartip.h"
#include "test_device.h"

namespace linktest {

struct Reaction {
    Bytes send;         // raw bytes, possibly not a whole message
    bool close = false; // close the connection after sending
    // When set, `send` goes out again and again for this long, and nothing is read meanwhile:
    // a server that floods its client.
    std::chrono::milliseconds floodFor{0};
};

// A HART-IP message with any header fields and body.
inline Bytes
hartIpMessage(const hartlink::hartip::Header& request, const Bytes& body,
              hartlink::hartip::MessageType type = hartlink::hartip::MessageType::Response,
              std::uint8_t status = 0) {
    auto h = request;
    h.type = type;
    h.status = status;
    return hartlink::hartip::message(h, body);
}

class FakeHartIpServer {
  public:
    using Script = std::function<Reaction(const hartlink::hartip::Header&, const Bytes& body)>;

    explicit FakeHartIpServer(Script script)
        : script_(std::move(script)), acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeHartIpServer() {
        stopping_ = true;
        asio::error_code ignored;
        // Wakes the blocking accept (closing alone does not on Linux).
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        if (auto* s = socket_.load()) {
            s->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        }
        thread_.join();
    }
    [[nodiscard]] std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  private:
    void serve() {
        while (!stopping_) {
            asio::error_code ec;
            asio::ip::tcp::socket socket(io_);
            acceptor_.accept(socket, ec);
            if (ec) {
                return;
            }
            socket_ = &socket;
            converse(socket);
            socket_ = nullptr;
        }
    }

    void converse(asio::ip::tcp::socket& socket) {
        for (;;) {
            asio::error_code ec;
            std::array<std::uint8_t, 8> head{};
            asio::read(socket, asio::buffer(head), ec);
            if (ec) {
                return;
            }
            const auto h = hartlink::hartip::decodeHeader(head);
            Bytes body(h.byteCount > 8 ? h.byteCount - 8 : 0);
            asio::read(socket, asio::buffer(body), ec);
            if (ec) {
                return;
            }
            Reaction r;
            if (h.id == hartlink::hartip::MessageId::SessionInitiate) {
                r.send = hartIpMessage(h, body);
            } else if (h.id == hartlink::hartip::MessageId::SessionClose) {
                r = {hartIpMessage(h, {}), true};
            } else {
                r = script_(h, body);
            }
            const auto floodUntil = std::chrono::steady_clock::now() + r.floodFor;
            do {
                asio::write(socket, asio::buffer(r.send), ec);
            } while (!ec && !stopping_ && std::chrono::steady_clock::now() < floodUntil);
            if (ec || r.close) {
                socket.close(ec);
                return;
            }
        }
    }

    Script script_;
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    std::atomic<asio::ip::tcp::socket*> socket_{nullptr};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The same over UDP: one datagram per message, the session kept by nobody.
class FakeUdpHartIpServer {
  public:
    using Script = FakeHartIpServer::Script;

    explicit FakeUdpHartIpServer(Script script)
        : script_(std::move(script)), socket_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
        receive();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~FakeUdpHartIpServer() {
        stopping_ = true;
        io_.stop();
        thread_.join();
    }
    [[nodiscard]] std::uint16_t port() const { return socket_.local_endpoint().port(); }

  private:
    void receive() {
        socket_.async_receive_from(
            asio::buffer(in_), from_, [this](const asio::error_code& ec, std::size_t n) {
                if (ec || n < hartlink::hartip::kHeaderSize) {
                    return;
                }
                const auto h = hartlink::hartip::decodeHeader(
                    std::span(in_).first<hartlink::hartip::kHeaderSize>());
                const Bytes body(in_.begin() + hartlink::hartip::kHeaderSize,
                                 in_.begin() + static_cast<std::ptrdiff_t>(n));
                Reaction r;
                if (h.id == hartlink::hartip::MessageId::SessionInitiate ||
                    h.id == hartlink::hartip::MessageId::SessionClose) {
                    r.send = hartIpMessage(
                        h, h.id == hartlink::hartip::MessageId::SessionClose ? Bytes{} : body);
                } else {
                    r = script_(h, body);
                }
                if (r.send.empty()) {
                    receive();
                    return;
                }
                asio::error_code ignored; // a vanished client is no concern here
                socket_.send_to(asio::buffer(r.send), from_, 0, ignored);
                const auto floodUntil = std::chrono::steady_clock::now() + r.floodFor;
                while (!stopping_ && std::chrono::steady_clock::now() < floodUntil) {
                    sendMany(r.send);
                }
                receive();
            });
    }

    // A batch of copies of one datagram in a single call, so that the flood comes faster
    // than a client can read it; a full receive buffer drops the rest.
    void sendMany(const Bytes& datagram) {
        constexpr std::size_t kBatch = 64;
        iovec part{const_cast<std::uint8_t*>(datagram.data()), datagram.size()};
        std::array<mmsghdr, kBatch> batch{};
        for (auto& m : batch) {
            m.msg_hdr.msg_name = from_.data();
            m.msg_hdr.msg_namelen = static_cast<socklen_t>(from_.size());
            m.msg_hdr.msg_iov = &part;
            m.msg_hdr.msg_iovlen = 1;
        }
        ::sendmmsg(socket_.native_handle(), batch.data(), kBatch, 0);
    }

    Script script_;
    asio::io_context io_;
    asio::ip::udp::socket socket_;
    asio::ip::udp::endpoint from_;
    std::array<std::uint8_t, 2048> in_{};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace linktest
