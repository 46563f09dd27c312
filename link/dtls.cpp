/*
 * Runs DTLS with a pre-shared key over a UDP socket while keeping OpenSSL off the network.
 * DtlsEngine writes each received datagram into a memory BIO, lets OpenSSL act, and collects
 * whatever OpenSSL wants sent from a second memory BIO into the caller's vector. DtlsSocket is the
 * client: its constructor drives the handshake to completion or throws, resending on OpenSSL's
 * retransmission timer. After that, asyncSend seals one message per call, and asyncReceive opens
 * datagrams until one carries data. isDtlsRecord and isClientHello classify a datagram by its
 * header bytes alone.
 */
#include "link/dtls.h"

#include <openssl/err.h>

#include <algorithm>
#include <asio/ssl.hpp>
#include <cstring>
#include <optional>

#include "link/channel.h"
#include "link/io_wait.h"

namespace hartlink {
namespace {

// Records stay well inside one Ethernet frame; the memory buffers cannot tell the path's MTU.
constexpr long kLinkMtu = 1200;

DtlsContext context(bool server) {
    // Throws rather than returning an empty context.
    DtlsContext c(SSL_CTX_new(server ? DTLS_server_method() : DTLS_client_method()));
    if (!c) {
        throw LinkError("DTLS: cannot make a context");
    }
    return c;
}

} // namespace

DtlsContext dtlsServerContext(const PskStore& keys) {
    auto c = context(true);
    tls::configureServer(c.get(), keys, true);
    return c;
}

DtlsContext dtlsClientContext(const PskEntry& entry) {
    auto c = context(false);
    tls::configureClient(c.get(), entry, true);
    return c;
}

bool isDtlsRecord(std::span<const std::uint8_t> d) {
    // Needs the 13-byte record header, a content type of 20 to 25, and version bytes FE FD or FE
    // FF, the DTLS 1.2 and 1.0 wire versions.
    return d.size() >= 13 && d[0] >= 20 && d[0] <= 25 && d[1] == 0xFE &&
           (d[2] == 0xFD || d[2] == 0xFF);
}

// A first handshake message travels in epoch 0, bytes 3 and 4. Byte 13, the first after the
// header, is the handshake type.
bool isClientHello(std::span<const std::uint8_t> d) {
    constexpr std::uint8_t kHandshake = 22;
    constexpr std::uint8_t kClientHello = 1;
    // Record header: type, version (2), epoch (2), sequence (6), length (2); then the
    // handshake message's type.
    return isDtlsRecord(d) && d.size() > 13 && d[0] == kHandshake && d[3] == 0 && d[4] == 0 &&
           d[13] == kClientHello;
}

DtlsEngine::DtlsEngine(SSL_CTX* context, bool server, tls::HandshakeNote* note)
    : ssl_(SSL_new(context)), in_(BIO_new(BIO_s_mem())), out_(BIO_new(BIO_s_mem())) {
    // If any part fails, whatever was made is freed before throwing. Once SSL_set_bio below runs,
    // ssl_ owns both BIOs, and the destructor frees only ssl_.
    if (ssl_ == nullptr || in_ == nullptr || out_ == nullptr) {
        BIO_free(in_);
        BIO_free(out_);
        SSL_free(ssl_);
        throw LinkError("DTLS: cannot make a session");
    }
    BIO_set_mem_eof_return(in_, -1); // an empty buffer means "wait", not "closed"
    SSL_set_bio(ssl_, in_, out_);
    // A memory BIO has no path MTU to ask, so querying is turned off and a fixed MTU is set
    // instead.
    SSL_set_options(ssl_, SSL_OP_NO_QUERY_MTU);
    DTLS_set_link_mtu(ssl_, kLinkMtu);
    if (note != nullptr) {
        tls::attachNote(ssl_, note);
    }
    // Setting the role lets the first SSL_do_handshake act as server or client without a separate
    // accept or connect call.
    if (server) {
        SSL_set_accept_state(ssl_);
    } else {
        SSL_set_connect_state(ssl_);
    }
}

DtlsEngine::~DtlsEngine() {
    SSL_free(ssl_);
}

void DtlsEngine::drain(std::vector<std::uint8_t>& out) {
    // Appends every byte OpenSSL has queued for sending; a failed read keeps none of the added
    // room.
    const auto pending = BIO_ctrl_pending(out_);
    if (pending == 0) {
        return;
    }
    const auto at = out.size();
    out.resize(at + pending);
    const int n = BIO_read(out_, out.data() + at, static_cast<int>(pending));
    out.resize(at + static_cast<std::size_t>(std::max(n, 0)));
}

bool DtlsEngine::failed(int result) {
    const int code = SSL_get_error(ssl_, result);
    // Wanting more input or output is normal with memory BIOs and is not a failure. The error
    // queue is cleared on every path so a later SSL_get_error does not see stale entries.
    if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
        ERR_clear_error();
        return false;
    }
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    // A clean close from the peer maps to eof, an OpenSSL error code to the SSL category, and
    // anything else to connection_aborted. The result stays in error_ for the caller to read.
    if (code == SSL_ERROR_ZERO_RETURN) {
        error_ = asio::error::eof;
    } else if (e != 0) {
        error_ = asio::error_code(static_cast<int>(e), asio::error::get_ssl_category());
    } else {
        error_ = asio::error::connection_aborted;
    }
    return true;
}

DtlsEngine::Step DtlsEngine::handshake(std::span<const std::uint8_t> datagram,
                                       std::vector<std::uint8_t>& out) {
    // An empty datagram is the caller's signal that a wait ended without input; a negative result
    // from the timer handling ends the handshake as timed out.
    if (datagram.empty()) {
        // A retransmission timer may have run out.
        if (DTLSv1_handle_timeout(ssl_) < 0) {
            error_ = asio::error::timed_out;
            return Step::Failed;
        }
    } else {
        BIO_write(in_, datagram.data(), static_cast<int>(datagram.size()));
    }
    const int r = SSL_do_handshake(ssl_);
    // failed is consulted only when the handshake did not finish, so error_ changes only on a real
    // failure.
    const bool bad = r != 1 && failed(r);
    drain(out); // an alert on failure, the next flight otherwise
    if (bad) {
        return Step::Failed;
    }
    return r == 1 ? Step::Established : Step::Continue;
}

bool DtlsEngine::open(std::span<const std::uint8_t> datagram, std::vector<std::uint8_t>& plain,
                      std::vector<std::uint8_t>& out) {
    // A datagram may hold several records, so SSL_read repeats until it returns no more data, and
    // plain collects all of them.
    BIO_write(in_, datagram.data(), static_cast<int>(datagram.size()));
    plain.clear();
    std::array<std::uint8_t, 2048> buffer{};
    for (;;) {
        const int n = SSL_read(ssl_, buffer.data(), static_cast<int>(buffer.size()));
        if (n > 0) {
            plain.insert(plain.end(), buffer.begin(), buffer.begin() + n);
            continue;
        }
        const bool bad = failed(n);
        drain(out);
        // Stopping because OpenSSL wants more input counts as success. out may carry records
        // OpenSSL produced in reply.
        return !bad;
    }
}

bool DtlsEngine::seal(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out) {
    // Returns true only when SSL_write took the data; the sealed record is appended to out.
    const int n = SSL_write(ssl_, plain.data(), static_cast<int>(plain.size()));
    if (n <= 0 && failed(n)) {
        return false;
    }
    drain(out);
    return n > 0;
}

void DtlsEngine::shutdown(std::vector<std::uint8_t>& out) {
    // The close_notify alert is only queued in out for the caller to send; errors from this call
    // are discarded.
    SSL_shutdown(ssl_);
    ERR_clear_error();
    drain(out);
}

DtlsSocket::DtlsSocket(asio::ip::udp::socket socket, const PskEntry& entry,
                       std::chrono::milliseconds timeout)
    : socket_(std::move(socket)), context_(dtlsClientContext(entry)),
      engine_(std::make_unique<DtlsEngine>(context_.get(), false)) {
    // The handshake runs synchronously on the socket's own io_context, bounded by one deadline for
    // the whole exchange.
    auto& io = static_cast<asio::io_context&>(socket_.get_executor().context());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::uint8_t> out;
    std::span<const std::uint8_t> received;
    for (;;) {
        out.clear();
        // The first pass has no datagram, so the engine's timer path runs and SSL_do_handshake
        // then writes the opening flight.
        const auto step = engine_->handshake(received, out);
        if (!out.empty()) {
            // Send errors are ignored: a lost flight is resent when the retransmission timer runs
            // out, or the deadline ends the handshake.
            asio::error_code ignored;
            socket_.send(asio::buffer(out), 0, ignored);
        }
        if (step == DtlsEngine::Step::Established) {
            return;
        }
        if (step == DtlsEngine::Step::Failed) {
            throw LinkError(tls::clientFailure(engine_->error(), entry.identity, "DTLS"));
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            // A wrong key ends here too: DTLS drops records it cannot authenticate silently.
            throw LinkError("DTLS handshake failed: no answer in time (a wrong key for identity '" +
                            entry.identity +
                            "', or the server does not speak DTLS or HART-IP version 2)");
        }
        // Wait for the next flight, at most until OpenSSL's retransmission timer.
        timeval t{};
        // Example: with 3 s left and the timer at 1 s, the wait is 1 s, after which an empty
        // received span makes the engine retransmit.
        auto wait = left;
        if (DTLSv1_get_timeout(engine_->native(), &t) == 1) {
            wait = std::min<std::chrono::steady_clock::duration>(
                wait, std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec));
        }
        const auto r = io::runFor(
            io, wait, [&](auto handler) { socket_.async_receive(asio::buffer(raw_), handler); },
            [&] {
                asio::error_code ignored;
                socket_.cancel(ignored);
            });
        // Only a receive that completed with an error throws at once; a wait that ran out leaves
        // received empty.
        if (r.finished && r.error) {
            throw LinkError("DTLS handshake failed: " + r.error.message() +
                            " (nobody listens on that port?)");
        }
        received = r.finished ? std::span<const std::uint8_t>(raw_.data(), r.bytes)
                              : std::span<const std::uint8_t>{};
    }
}

void DtlsSocket::asyncSend(std::span<const std::uint8_t> message, const Handler& handler) {
    // sending_ keeps the sealed bytes alive until async_send completes, so one send must finish
    // before the next call clears it.
    sending_.clear();
    if (!engine_->seal(message, sending_)) {
        // Posting keeps the handler from running inside asyncSend, matching the success path.
        asio::post(socket_.get_executor(), [handler, e = engine_->error()] { handler(e, 0); });
        return;
    }
    socket_.async_send(asio::buffer(sending_),
                       [handler, n = message.size()](const asio::error_code& ec, std::size_t) {
                           // The handler sees the plaintext size, not the datagram's, so callers
                           // count the bytes they passed in.
                           handler(ec, ec ? 0 : n);
                       });
}

void DtlsSocket::asyncReceive(asio::mutable_buffer buffer, const Handler& handler) {
    receiveNext(buffer, handler);
}

void DtlsSocket::receiveNext(asio::mutable_buffer buffer, const Handler& handler) {
    // The lambda captures this, so the socket must outlive a pending receive.
    socket_.async_receive(
        asio::buffer(raw_), [this, buffer, handler](const asio::error_code& ec, std::size_t n) {
            if (ec) {
                handler(ec, 0);
                return;
            }
            std::vector<std::uint8_t> plain;
            std::vector<std::uint8_t> out;
            const bool ok = engine_->open(std::span(raw_).first(n), plain, out);
            if (!out.empty()) {
                asio::error_code ignored;
                socket_.send(asio::buffer(out), 0, ignored);
            }
            if (!ok) {
                // A close_notify from the server reaches the caller as connection_reset rather
                // than eof.
                handler(engine_->error() == asio::error::eof ? asio::error::connection_reset
                                                             : engine_->error(),
                        0);
                return;
            }
            if (plain.empty()) {
                receiveNext(buffer, handler); // a record without data (a retransmitted flight)
                return;
            }
            // Plaintext beyond the buffer's size is dropped, not kept for the next receive.
            const std::size_t copied = std::min(plain.size(), buffer.size());
            std::memcpy(buffer.data(), plain.data(), copied);
            handler({}, copied);
        });
}

} // namespace hartlink
