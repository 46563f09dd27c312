// A HART-IP server for tests that answers session messages properly and token-passing PDUs
// with whatever bytes a test scripts, so that clients meet replies no real server sends.
#pragma once

#include <asio.hpp>
#include <functional>
#include <sys/socket.h>
#include <thread>

#include "link/hartip.h"
#include "test_device.h"

namespace linktest {

struct Reaction {
    Bytes send;         // raw bytes, possibly not a whole message
    bool close = false; // close the connection after sending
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
            asio::write(socket, asio::buffer(r.send), ec);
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

} // namespace linktest
