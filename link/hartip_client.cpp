/*
 * Implements a HART-IP client over plain TCP, plain UDP, TLS over TCP or DTLS over UDP. Each
 * request gets a fresh sequence number, and the client waits for the matching response until one
 * deadline. Impl keeps the socket in a variant and branches on which alternative is held for
 * connect, send, receive and close. Every blocking step runs through io::runFor with a timeout and
 * a cancel action. open() connects and then initiates a session, and once() reopens before a
 * request when needed. Failures a later try may cure are thrown as RetryableError, which most
 * public methods turn into LinkError.
 */
#include "link/hartip_client.h"

#include <array>
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <variant>

#include "link/dtls.h"
#include "link/io_wait.h"
#include "link/tls.h"

namespace hartlink {

using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;
using TlsStream = asio::ssl::stream<tcp::socket>;

// Holds all connection state. Monostate in the variant means no connection. Every path that gives
// up on a connection resets the variant to monostate, so a later call can reopen.
struct HartIpClient::Impl {
    HartIpClientOptions options;
    std::string host;
    std::uint16_t port;
    std::string where; // "HART-IP server HOST:PORT (tcp)" for messages
    asio::io_context io;
    // Which alternative open() sets follows options.udp and options.psk.
    std::variant<std::monostate, tcp::socket, udp::socket, TlsStream, DtlsSocket> socket;
    std::optional<asio::ssl::context> tlsContext; // version 2 over TCP
    // Set to version 2 in the constructor whenever a pre-shared key is given. It is stamped on
    // every request and demanded of every reply by checkVersion.
    std::uint8_t version = hartip::kVersion;
    // Incremented before each request, so the first request carries 1. It wraps after 65535 as a
    // 16-bit value.
    std::uint16_t sequence = 0;
    // The inactivity time, in ms, that the server granted in its session initiate reply. A value
    // of 0 turns off the idle reopen check in once().
    std::uint32_t granted = 0;
    // Updated on every matching response. once() compares it against granted.
    Clock::time_point lastMessage{};
    // Big enough for any UDP datagram. Stream reads put the header at offset 0 and the body right
    // after it, so the body is always in[8, byteCount).
    std::array<std::uint8_t, 65536> in{};

    Impl(const std::string& h, std::uint16_t p, HartIpClientOptions o)
        : options(std::move(o)), host(h), port(p),
          where("HART-IP server " + h + ":" + std::to_string(p) +
                (options.udp ? (options.psk ? " (dtls)" : " (udp)")
                             : (options.psk ? " (tls)" : " (tcp)"))) {
        if (options.psk) {
            version = hartip::kVersion2;
        }
    }

    [[noreturn]] void fail(const std::string& what) { throw LinkError(where + ": " + what); }

    // Drops any old connection first, so open() also serves as reconnect. It ends with a session
    // initiate, which may throw after the socket has already been set.
    void open() {
        close();
        asio::error_code ec;
        const auto address = resolve();
        if (options.udp) {
            udp::socket s(io);
            // Connecting a UDP socket only fixes the peer and sends nothing. An unreachable server
            // shows up later, as a receive error.
            s.connect(udp::endpoint(address, port), ec);
            if (ec) {
                fail("cannot reach: " + ec.message());
            }
            if (options.psk) {
                try {
                    // The DtlsSocket constructor runs the whole handshake. Its LinkError is passed
                    // on through fail so the message gains the server name.
                    DtlsSocket secured(std::move(s), *options.psk, options.timeout);
                    socket.emplace<DtlsSocket>(std::move(secured));
                } catch (const LinkError& e) {
                    fail(e.what());
                }
            } else {
                socket = std::move(s);
            }
        } else {
            tcp::socket s(io);
            // On timeout the socket is closed, so the pending connect is abandoned.
            const auto r = io::runFor(
                io, options.timeout,
                [&](auto handler) {
                    s.async_connect(
                        tcp::endpoint(address, port),
                        [handler](const asio::error_code& e) mutable { handler(e, 0); });
                },
                [&] { s.close(); });
            if (!r.finished) {
                fail("no answer to connect within " + std::to_string(options.timeout.count()) +
                     " ms");
            }
            if (r.error) {
                fail("cannot connect: " + r.error.message());
            }
            // Turns off Nagle's algorithm so small requests go out at once instead of being held
            // back to merge with later writes.
            s.set_option(tcp::no_delay(true));
            if (options.psk) {
                secure(std::move(s));
            } else {
                socket = std::move(s);
            }
        }
        initiate();
    }

    // The TLS handshake, within the connect timeout.
    void secure(tcp::socket s) {
        // The TLS context is built on the first secure connect and reused by later reconnects.
        if (!tlsContext) {
            tlsContext.emplace(asio::ssl::context::tls_client);
            tls::configureClient(tlsContext->native_handle(), *options.psk);
        }
        auto& t = socket.emplace<TlsStream>(std::move(s), *tlsContext);
        const auto r = io::runFor(
            io, options.timeout,
            [&](auto handler) {
                t.async_handshake(asio::ssl::stream_base::client,
                                  [handler](const asio::error_code& e) mutable { handler(e, 0); });
            },
            [&] { t.next_layer().close(); });
        if (!r.finished || r.error) {
            close();
            // A timeout has no error code of its own, so timed_out stands in for it, letting
            // tls::clientFailure word the cause.
            fail(tls::clientFailure(r.finished ? r.error : asio::error::timed_out,
                                    options.psk->identity));
        }
    }

    asio::ip::address resolve() {
        asio::error_code ec;
        // A literal address skips name lookup. Otherwise the first resolved address is used and
        // any others are ignored.
        auto literal = asio::ip::make_address(host, ec);
        if (!ec) {
            return literal;
        }
        tcp::resolver resolver(io);
        const auto results = resolver.resolve(host, std::to_string(port), ec);
        if (ec || results.empty()) {
            fail("cannot resolve host: " + (ec ? ec.message() : std::string("no address")));
        }
        return results.begin()->endpoint().address();
    }

    void initiate() {
        // A lost datagram is no reason to give up on the session.
        for (int attempt = 0;; ++attempt) {
            try {
                initiateOnce();
                return;
            } catch (const RetryableError&) {
                if (attempt >= options.retry.retries || !options.udp) {
                    throw;
                }
            }
        }
    }

    void initiateOnce() {
        const auto body = hartip::encodeSession({options.hostType, options.inactivityMs});
        const auto [header, reply] = exchange(hartip::MessageId::SessionInitiate, body);
        // Extra body bytes past five are tolerated; only the first five are decoded.
        if (reply.size() < hartip::kSessionBodySize) {
            fail("session initiate answered with " + std::to_string(reply.size()) +
                 " body bytes, 5 expected");
        }
        // Only the granted timer is kept. The host type in the reply is not checked.
        granted =
            hartip::decodeSession(std::span(reply).first<hartip::kSessionBodySize>()).inactivityMs;
    }

    // UDP and DTLS sockets get no explicit close here; resetting the variant destroys them.
    void close() {
        auto* t = std::get_if<tcp::socket>(&socket);
        if (auto* s = std::get_if<TlsStream>(&socket)) {
            t = &s->next_layer(); // the session close said goodbye; no TLS close alert
        }
        if (t != nullptr) {
            asio::error_code ignored;
            // Errors are ignored because the peer may already have closed its end.
            t->shutdown(tcp::socket::shutdown_both, ignored);
            t->close(ignored);
        }
        socket = std::monostate{};
    }

    // A send that times out fails outright. A send error closes the connection and is retryable,
    // so the next try reconnects.
    void send(const std::vector<std::uint8_t>& bytes) {
        const auto r = io::runFor(
            io, options.timeout,
            [&](auto handler) {
                if (auto* t = std::get_if<tcp::socket>(&socket)) {
                    asio::async_write(*t, asio::buffer(bytes), handler);
                } else if (auto* s = std::get_if<TlsStream>(&socket)) {
                    asio::async_write(*s, asio::buffer(bytes), handler);
                } else if (auto* d = std::get_if<DtlsSocket>(&socket)) {
                    d->asyncSend(bytes, handler);
                } else {
                    std::get<udp::socket>(socket).async_send(asio::buffer(bytes), handler);
                }
            },
            [&] { cancel(); });
        if (!r.finished) {
            fail("sending timed out");
        }
        if (r.error) {
            // The server has gone away (restart, closed session): the next try reconnects.
            close();
            throw RetryableError(where + ": cannot send: " + r.error.message());
        }
    }

    void cancel() {
        // Cancels pending operations on the underlying socket of whichever alternative is held.
        // runFor is given it as the action for a deadline.
        std::visit(
            [](auto& s) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, std::monostate>) {
                    asio::error_code ignored;
                    s.lowest_layer().cancel(ignored);
                }
            },
            socket);
    }

    // How far a read of stream bytes got by its deadline.
    enum class Read {
        Complete,
        Nothing, // not a byte of the message arrived
        Cut,     // part of it arrived; the connection is closed, as the stream cannot be
                 // followed past a message cut short
    };

    // Reads `n` stream bytes into `in` at `at`, the first `at` bytes of the message being
    // there already.
    Read readStream(std::size_t at, std::size_t n, Clock::time_point deadline) {
        // A message with only a header has no body to read.
        if (n == 0) {
            return Read::Complete;
        }
        const auto r = io::runFor(
            io, deadline - Clock::now(),
            [&](auto handler) {
                if (auto* s = std::get_if<TlsStream>(&socket)) {
                    asio::async_read(*s, asio::buffer(in.data() + at, n), handler);
                } else {
                    asio::async_read(std::get<tcp::socket>(socket), asio::buffer(in.data() + at, n),
                                     handler);
                }
            },
            [&] { cancel(); });
        if (!r.finished) {
            // Only a wait that got no byte at the very start of a message leaves the stream in
            // step. Any partial read closes it.
            if (r.bytes == 0 && at == 0) {
                return Read::Nothing;
            }
            close();
            return Read::Cut;
        }
        if (r.error) {
            close();
            // An end of stream or a reset at a message boundary is retryable. Anywhere else it is
            // a hard failure that says how many bytes arrived.
            if (r.error == asio::error::eof || r.error == asio::error::connection_reset) {
                if (at == 0 && r.bytes == 0) {
                    // Between messages: the session ended (inactivity, restart); the next
                    // try opens a new one.
                    throw RetryableError(where + ": server closed the connection");
                }
                fail("server closed the connection in the middle of a message (" +
                     std::string(at < hartip::kHeaderSize ? "header" : "body") + ", " +
                     std::to_string(at + r.bytes) + " bytes read)");
            }
            fail("cannot receive: " + r.error.message());
        }
        return Read::Complete;
    }

    // One message from the server by `deadline`: header and body in `in`; std::nullopt when
    // the deadline came first. `awaited` is the sequence number of the answer waited for.
    std::optional<hartip::Header> receive(Clock::time_point deadline, std::uint16_t awaited) {
        hartip::Header header;
        auto* u = std::get_if<udp::socket>(&socket);
        auto* d = std::get_if<DtlsSocket>(&socket);
        // Datagram transports deliver one whole message per receive, so a single read is enough,
        // and the byte count must equal the datagram length.
        if (u != nullptr || d != nullptr) {
            const auto r = io::runFor(
                io, deadline - Clock::now(),
                [&](auto handler) {
                    if (d != nullptr) {
                        d->asyncReceive(asio::buffer(in), handler);
                    } else {
                        u->async_receive(asio::buffer(in), handler);
                    }
                },
                [&] { cancel(); });
            if (!r.finished) {
                return std::nullopt;
            }
            if (r.error) {
                // An ICMP port unreachable shows up here: nobody listens.
                fail("cannot receive: " + r.error.message());
            }
            // A short datagram or one with the wrong length is thrown as retryable, so withRetries
            // may send the request again.
            if (r.bytes < hartip::kHeaderSize) {
                throw RetryableError(where + ": datagram of " + std::to_string(r.bytes) +
                                     " bytes, shorter than a HART-IP header");
            }
            header = hartip::decodeHeader(std::span(in).first<hartip::kHeaderSize>());
            // Checked before the byte count, so a wrong version closes the connection even when
            // its length would also be wrong.
            checkVersion(header);
            if (header.byteCount != r.bytes) {
                throw RetryableError(where + ": bad length: byte count " +
                                     std::to_string(header.byteCount) + " in a datagram of " +
                                     std::to_string(r.bytes) + " bytes");
            }
            return header;
        }
        const auto head = readStream(0, hartip::kHeaderSize, deadline);
        if (head == Read::Nothing) {
            return std::nullopt;
        }
        if (head == Read::Cut) {
            fail("reply stopped in the middle of the header");
        }
        header = hartip::decodeHeader(std::span(in).first<hartip::kHeaderSize>());
        checkVersion(header);
        // A count below 8 cannot even cover the header. A count above kMaxMessage would overrun
        // in. Either way the next message boundary is lost.
        if (header.byteCount < hartip::kHeaderSize || header.byteCount > hartip::kMaxMessage) {
            close(); // the stream cannot be followed past a wrong byte count
            fail("bad length: byte count " + std::to_string(header.byteCount) +
                 " in the reply header");
        }
        // Since at is 8 here, readStream can only return Complete or Cut, and Cut has already
        // closed the connection.
        if (readStream(hartip::kHeaderSize, header.byteCount - hartip::kHeaderSize, deadline) !=
            Read::Complete) {
            if (header.sequence != awaited) {
                // Not the answer: it has not come by the deadline; the next try opens a new
                // connection.
                return std::nullopt;
            }
            fail("reply stopped in the middle of the body");
        }
        return header;
    }

    // Closes the connection before failing, so a later call reopens rather than keep reading a
    // stream that speaks another version.
    void checkVersion(const hartip::Header& header) {
        if (header.version != version) {
            close();
            fail("reply has HART-IP version " + std::to_string(header.version) + ", expected " +
                 std::to_string(version));
        }
    }

    // Sends one request and returns the response with its sequence number; stale responses
    // (to requests that timed out earlier) are skipped. Ends by the timeout whatever the
    // server sends meanwhile: every read waits until the same deadline at most.
    std::pair<hartip::Header, std::vector<std::uint8_t>>
    exchange(hartip::MessageId id, std::span<const std::uint8_t> body) {
        // Nothing is reopened here. once() and keepAlive() reopen before calling exchange.
        if (std::holds_alternative<std::monostate>(socket)) {
            fail("connection closed");
        }
        hartip::Header request;
        request.version = version;
        request.id = id;
        // Each request takes a new number, so a late answer to an earlier, timed-out request can
        // be recognised by its older number and skipped.
        request.sequence = ++sequence;
        send(hartip::message(request, body));
        // The deadline starts after the send, so the timeout bounds only the wait for answers,
        // including any skipped stale ones.
        const auto deadline = Clock::now() + options.timeout;
        std::size_t skipped = 0;
        for (;;) {
            const auto header = receive(deadline, request.sequence);
            if (!header) {
                throw RetryableError(where + ": no answer to " + hartip::describe(id) + " within " +
                                     std::to_string(options.timeout.count()) + " ms" +
                                     (skipped == 0
                                          ? std::string()
                                          : ", only answers with other sequence numbers (" +
                                                std::to_string(skipped) + " skipped)"));
            }
            // Stale answers are counted for the error text, and the loop reads again until the
            // same deadline.
            if (header->sequence != request.sequence) {
                ++skipped;
                continue;
            }
            lastMessage = Clock::now();
            // Copied out of in before any later receive can overwrite it.
            std::vector<std::uint8_t> replyBody(in.begin() + hartip::kHeaderSize,
                                                in.begin() + header->byteCount);
            const auto status = static_cast<hartip::Status>(header->status);
            if (header->type == hartip::MessageType::Nak ||
                header->type == hartip::MessageType::Error) {
                const auto text = where + ": " +
                                  (header->type == hartip::MessageType::Nak ? "NAK" : "error") +
                                  " to " + hartip::describe(id) + ": " + hartip::describe(status);
                // Busy becomes DeviceBusy. A version-not-supported answer to a version 1 initiate
                // points to the version 2 schemes. A lost session becomes retryable. Every other
                // NAK or error is a plain LinkError.
                if (status == hartip::Status::Busy) {
                    throw DeviceBusy(text);
                }
                if (status == hartip::Status::VersionNotSupported &&
                    id == hartip::MessageId::SessionInitiate && version == hartip::kVersion) {
                    throw LinkError(text + ": the server accepts only HART-IP version 2 sessions "
                                           "(use hartips:// or hartips+udp:// with a pre-shared "
                                           "key)");
                }
                // A SessionNotOpen answer to a session close is not retried, since the session is
                // over either way.
                if (status == hartip::Status::SessionNotOpen &&
                    id != hartip::MessageId::SessionClose) {
                    close(); // the server forgot the session; the next try opens a new one
                    throw RetryableError(text);
                }
                throw LinkError(text);
            }
            if (header->type != hartip::MessageType::Response) {
                fail("answer to " + hartip::describe(id) + " has message type " +
                     std::to_string(static_cast<int>(header->type)));
            }
            if (header->id != id) {
                fail("answer is a " + hartip::describe(header->id) + ", request was a " +
                     hartip::describe(id));
            }
            // SetToNearest is only a warning, such as an inactivity timer clamped into the
            // server's range, so the reply is still used.
            if (status != hartip::Status::Success && status != hartip::Status::SetToNearest) {
                fail(hartip::describe(id) + " refused: " + hartip::describe(status));
            }
            return {*header, std::move(replyBody)};
        }
    }

    hart::Frame once(const hart::Frame& request) {
        // Reopens when no connection is held or the idle time has reached the granted timer. With
        // 60000 granted and 61 s since the last answer, a new session is opened before sending.
        if (std::holds_alternative<std::monostate>(socket) ||
            (granted != 0 && Clock::now() - lastMessage >= std::chrono::milliseconds(granted))) {
            open(); // the server has closed an idle session by now
        }
        std::array<std::uint8_t, hart::kMaxFrame> wire{};
        const std::size_t n = hart::encode(request, 0, wire);
        auto [header, body] =
            exchange(hartip::MessageId::TokenPassingPdu, std::span(wire).first(n));
        try {
            // A reply frame that does not decode counts as retryable, so withRetries sends the
            // request again.
            return hart::decode(body);
        } catch (const hart::FrameError& e) {
            throw RetryableError(where + ": malformed reply frame: " + e.what());
        }
    }
};

HartIpClient::HartIpClient(const std::string& host, std::uint16_t port, HartIpClientOptions options)
    : impl_(std::make_unique<Impl>(host, port, std::move(options))) {
    // The first open is not retried. A RetryableError becomes a LinkError here.
    try {
        impl_->open();
    } catch (const RetryableError& e) {
        throw LinkError(e.what());
    }
}

HartIpClient::~HartIpClient() {
    try {
        if (!std::holds_alternative<std::monostate>(impl_->socket)) {
            // Caps the wait at 500 ms so that destroying a client whose server is gone does not
            // stall for the full timeout. options is not used again after this.
            impl_->options.timeout =
                std::min(impl_->options.timeout, std::chrono::milliseconds(500));
            impl_->exchange(hartip::MessageId::SessionClose, {});
        }
    } catch (const std::exception&) {
        // The server may be gone already; closing is best effort.
    }
    // Runs whether or not the session close got an answer.
    impl_->close();
}

hart::Frame HartIpClient::transact(const hart::Frame& request) {
    // Retries follow options.retry. Each try goes through once(), which reopens as needed.
    return withRetries(request, impl_->options.retry,
                       [this](const hart::Frame& r) { return impl_->once(r); });
}

void HartIpClient::keepAlive() {
    try {
        // With no connection it opens one instead of sending a keep-alive. The session initiate
        // inside open() updates lastMessage just as a keep-alive answer would.
        if (std::holds_alternative<std::monostate>(impl_->socket)) {
            impl_->open();
            return;
        }
        impl_->exchange(hartip::MessageId::KeepAlive, {});
    } catch (const RetryableError& e) {
        throw LinkError(e.what());
    }
}

std::uint32_t HartIpClient::grantedInactivityMs() const {
    return impl_->granted;
}

hartip::DirectPdu HartIpClient::direct(const hartip::DirectPdu& request) {
    // The version is fixed at construction, so a client without a pre-shared key always refuses
    // this locally, with no request sent.
    if (impl_->version < hartip::kVersion2) {
        throw LinkError(impl_->where + ": direct PDU needs a version 2 session");
    }
    try {
        const auto [header, body] =
            impl_->exchange(hartip::MessageId::DirectPdu, hartip::encodeDirect(request));
        // A reply holding no command, or with counts that do not add up, decodes to nothing and is
        // reported as malformed.
        auto reply = hartip::decodeDirect(body);
        if (!reply) {
            throw LinkError(impl_->where + ": malformed direct PDU reply");
        }
        return *reply;
    } catch (const RetryableError& e) {
        throw LinkError(e.what());
    }
}

AuditLogPage HartIpClient::readAuditLog(std::uint8_t start, std::uint8_t count) {
    if (impl_->version < hartip::kVersion2) {
        throw LinkError(impl_->where + ": read audit log needs a version 2 session");
    }
    try {
        // Two bytes: the first record wanted and how many records.
        const std::array<std::uint8_t, hartip::kAuditRequestSize> body{start, count};
        const auto [header, reply] = impl_->exchange(hartip::MessageId::ReadAuditLog, body);
        auto page = AuditLog::decode(reply);
        // An empty result from decoding is reported as a malformed reply.
        if (!page) {
            throw LinkError(impl_->where + ": malformed audit log reply");
        }
        return *page;
    } catch (const RetryableError& e) {
        throw LinkError(e.what());
    }
}

} // namespace hartlink
