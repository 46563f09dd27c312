// HART-IP version 2 over UDP: DTLS 1.2 with pre-shared keys. OpenSSL's DTLS state machine runs
// over memory buffers and the datagrams go through Asio, so that a client waits with its own
// deadlines and a server serves every peer from its one socket.
#pragma once

#include <openssl/ssl.h>

#include <asio.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "link/psk.h"
#include "link/tls.h"

namespace hartlink {

struct SslContextFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
using DtlsContext = std::unique_ptr<SSL_CTX, SslContextFree>;

// `keys` or `entry` must outlive the context.
DtlsContext dtlsServerContext(const PskStore& keys);
DtlsContext dtlsClientContext(const PskEntry& entry);

// Whether a datagram opens with a DTLS 1.x record header (content type 20 to 25, version
// 0xFEFD or 0xFEFF), as no HART-IP header does.
bool isDtlsRecord(std::span<const std::uint8_t> datagram);
// Whether it opens with the first record of a handshake: a client hello in epoch 0.
bool isClientHello(std::span<const std::uint8_t> datagram);

// One DTLS association, either side.
class DtlsEngine {
  public:
    enum class Step { Continue, Established, Failed };

    DtlsEngine(SSL_CTX* context, bool server, tls::HandshakeNote* note = nullptr);
    ~DtlsEngine();
    DtlsEngine(const DtlsEngine&) = delete;
    DtlsEngine& operator=(const DtlsEngine&) = delete;

    // Feeds one received datagram (none: start, or a retransmission timer ran out) to the
    // handshake; what to send goes to `out` (empty: nothing).
    Step handshake(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& out);
    // Why the handshake failed or a record was refused.
    [[nodiscard]] asio::error_code error() const { return error_; }
    // Decrypts one datagram's application data into `plain` (empty when it held none); what
    // to send back (an alert, a retransmission) goes to `out`. false: the peer closed or the
    // association failed.
    bool open(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& plain,
              std::vector<std::uint8_t>& out);
    // Encrypts `plain` as one record into `out`.
    bool seal(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out);
    // A close alert into `out`.
    void shutdown(std::vector<std::uint8_t>& out);
    [[nodiscard]] SSL* native() const { return ssl_; }

  private:
    void drain(std::vector<std::uint8_t>& out);
    bool failed(int result);

    SSL* ssl_;
    BIO* in_;  // owned by ssl_
    BIO* out_; // owned by ssl_
    asio::error_code error_;
};

// The client's side: a connected UDP socket with a DTLS association, opened (handshake done)
// by the constructor, which throws LinkError naming the likely cause.
class DtlsSocket {
  public:
    using Handler = std::function<void(const asio::error_code&, std::size_t)>;

    DtlsSocket(asio::ip::udp::socket socket, const PskEntry& entry,
               std::chrono::milliseconds timeout);

    // One message as one record; `handler` gets its plain length.
    void asyncSend(std::span<const std::uint8_t> message, const Handler& handler);
    // The next application data, into `buffer`.
    void asyncReceive(asio::mutable_buffer buffer, const Handler& handler);
    asio::ip::udp::socket& lowest_layer() {
        return socket_;
    } // NOLINT(readability-identifier-naming)

  private:
    void receiveNext(asio::mutable_buffer buffer, const Handler& handler);

    asio::ip::udp::socket socket_;
    DtlsContext context_;
    std::unique_ptr<DtlsEngine> engine_;
    std::vector<std::uint8_t> sending_;
    std::array<std::uint8_t, 2048> raw_{};
};

} // namespace hartlink
