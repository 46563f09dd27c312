// Any byte stream a HART-IP client can send, into the server in front of a simulated
// transmitter: over TCP (the stream, then end of file) or UDP (one datagram, then a session
// close from the same port). The server must answer or close, and go on serving: every input
// ends with the connection closed by the server, or with an answer to the closing datagram.
#include <sys/socket.h>
#include <sys/time.h>

#include <asio.hpp>
#include <memory>

#include "link/hartip.h"
#include "link/hartip_server.h"
#include "sim/responder.h"

namespace {

using asio::ip::tcp;
using asio::ip::udp;

constexpr std::uint16_t kMarkSequence = 0xFFFF;

struct Served {
    Served() : device(sim::Definitions::fromComponent()) {
        device.clock = [] { return 0.0; };
        hartlink::HartIpServerOptions options;
        options.port = 0;
        options.connectionIdleMs = 5000;
        server = std::make_unique<hartlink::HartIpServer>(sim::responderFor(device), options);
        server->start();
    }
    sim::Device device;
    std::unique_ptr<hartlink::HartIpServer> server;
    asio::io_context io;
};

Served& served() {
    static Served s;
    return s;
}

// A server that stops answering is a finding, not a slow input.
template <class Socket> void giveUpAfter(Socket& socket, int seconds) {
    const timeval limit{seconds, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

void overTcp(std::span<const std::uint8_t> bytes) {
    auto& s = served();
    tcp::socket socket(s.io);
    socket.connect({asio::ip::address_v4::loopback(), s.server->tcpPort()});
    giveUpAfter(socket, 10);
    asio::error_code ec;
    asio::write(socket, asio::buffer(bytes.data(), bytes.size()), ec);
    socket.shutdown(tcp::socket::shutdown_send, ec);
    std::array<std::uint8_t, 4096> in{};
    for (;;) {
        socket.read_some(asio::buffer(in), ec);
        if (ec == asio::error::eof || ec == asio::error::connection_reset) {
            return;
        }
        if (ec) {
            __builtin_trap(); // no end of the connection in time
        }
    }
}

void overUdp(std::span<const std::uint8_t> bytes) {
    auto& s = served();
    udp::socket socket(s.io, udp::endpoint(asio::ip::address_v4::loopback(), 0));
    giveUpAfter(socket, 10);
    const udp::endpoint server(asio::ip::address_v4::loopback(), s.server->udpPort());
    asio::error_code ec;
    socket.send_to(asio::buffer(bytes.data(), bytes.size()), server, 0, ec);
    hartlink::hartip::Header close;
    close.id = hartlink::hartip::MessageId::SessionClose;
    close.sequence = kMarkSequence;
    socket.send_to(asio::buffer(hartlink::hartip::message(close, {})), server, 0, ec);
    std::array<std::uint8_t, 65536> in{};
    for (;;) {
        const auto n = socket.receive(asio::buffer(in), 0, ec);
        if (ec) {
            __builtin_trap(); // no answer to the closing datagram in time
        }
        if (n >= hartlink::hartip::kHeaderSize) {
            const auto h = hartlink::hartip::decodeHeader(
                std::span(in).first<hartlink::hartip::kHeaderSize>());
            if (h.id == close.id && h.sequence == kMarkSequence) {
                return;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    if ((data[0] & 1) != 0) {
        overUdp(bytes);
    } else {
        overTcp(bytes);
    }
    return 0;
}
