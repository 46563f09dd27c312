/*
 * Serves HART-IP over TCP, UDP or both, answering session initiate, session close, keep-alive and
 * token-passing PDU, plus Direct PDU and Read Audit Log in version 2, by handing HART frames to
 * the Responder. All work runs on one asio io_context, either on the caller's thread through run()
 * or on a private thread through start(). Each TCP connection is a shared object driven by a chain
 * of async reads and writes. With keys, a plain connection peeks at the first byte and hands TLS
 * handshakes to a TLS connection. Plain UDP sessions sit in a map keyed by client endpoint and
 * DTLS associations in another, and a recurring sweep timer expires both. Every opened session
 * takes one slot counted against maxSessions and one audit record, and optional pcap capture logs
 * the plaintext messages.
 */
#include "link/hartip_server.h"

#include <algorithm>
#include <asio.hpp>
#include <asio/ssl.hpp>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "link/dtls.h"
#include "link/pcap.h"
#include "link/tls.h"

namespace hartlink {

using asio::ip::tcp;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

namespace {

// Per-connection or per-UDP-peer state that handle() reads and changes; `open` and the shared
// `sessions` count change together, in handle() and in release().
struct SessionState {
    // True from an accepted initiate until release(); while true, the session holds one slot in
    // `sessions`.
    bool open = false;
    // The granted timer after clamping, not the value the client asked for.
    std::uint32_t inactivityMs = 0;
    // The header version this connection speaks: 2 inside TLS or DTLS, 1 in plain text.
    std::uint8_t version = hartip::kVersion;
    SessionRecord peer;      // the client's address and ports, for the audit log
    // Meaningful only while `open`; it is the handle that request(), response() and close() on the
    // audit log expect.
    std::uint64_t audit = 0; // the open session's audit record
};

// The configuration-changing commands answer with success or a warning when they did change.
bool applied(std::uint8_t responseCode) {
    // A response code in this list makes applied() true and any other makes it false, so a command
    // that answered 1 counts as not having changed anything.
    constexpr std::uint8_t kWarnings[] = {0, 8, 14, 24, 25, 26, 27, 28, 29, 30, 31};
    return std::find(std::begin(kWarnings), std::end(kWarnings), responseCode) !=
           std::end(kWarnings);
}

// What the server sends back for one message, and whether it then ends the connection.
struct Answer {
    std::vector<std::uint8_t> bytes; // empty: no answer
    bool close = false;
};

// Echoes the request's version, id and sequence so the client can match the NAK to its request;
// the body is empty. `close` asks the transport to end the connection once the NAK is sent.
Answer nak(const hartip::Header& request, hartip::Status status, bool close = false) {
    hartip::Header h;
    h.version = request.version;
    h.type = hartip::MessageType::Nak;
    h.id = request.id;
    h.status = static_cast<std::uint8_t>(status);
    h.sequence = request.sequence;
    return {hartip::message(h, {}), close};
}

// Like nak(), echoing version, id and sequence, but of type Response and carrying `body`.
Answer response(const hartip::Header& request, std::span<const std::uint8_t> body,
                hartip::Status status = hartip::Status::Success, bool close = false) {
    hartip::Header h;
    h.version = request.version;
    h.type = hartip::MessageType::Response;
    h.id = request.id;
    h.status = static_cast<std::uint8_t>(status);
    h.sequence = request.sequence;
    return {hartip::message(h, body), close};
}

// An IPv4-mapped IPv6 address, as a dual-stack socket reports an IPv4 client, is stored in the
// IPv4 field. A true IPv6 address goes to the IPv6 field, so at most one of the two fields is
// filled here.
SessionRecord peerOf(const asio::ip::address& address, std::uint16_t port,
                     std::uint16_t serverPort) {
    SessionRecord r;
    r.clientPort = port;
    r.serverPort = serverPort;
    if (address.is_v4()) {
        r.ipv4 = address.to_v4().to_bytes();
    } else if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        r.ipv4 = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_bytes();
    } else if (address.is_v6()) {
        r.ipv6 = address.to_v6().to_bytes();
    }
    return r;
}

// Same reduction as peerOf(); for a true IPv6 address only the port is filled, because the
// endpoint has no IPv6 field here.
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

// Holds every piece of server state. Asio handlers capture `this`, and connections hold a
// reference to it, so it has to outlive io.run().
struct HartIpServer::Impl {
    asio::io_context io; // first: outlives every socket and handler below
    Responder responder;
    HartIpServerOptions options;
    std::unique_ptr<PcapWriter> capture;
    std::optional<tcp::acceptor> acceptor;
    std::optional<udp::socket> udpSocket;
    // Atomic because openSessions() may read it from another thread while the io thread changes
    // it.
    std::atomic<std::size_t> sessions{0};
    // Started only by start() and joined by the destructor.
    std::thread thread;
    // Shared, so a log passed in through the options can outlive the server; without one the
    // constructor makes a private log.
    std::shared_ptr<AuditLog> audit;
    std::optional<asio::ssl::context> tlsContext; // with keys: version 2 over TCP
    std::optional<hart::Address> directTarget;    // the device Direct PDU talks to, once known

    // Counts every failed accept, including repeats while already paused; failedAccepts() reports
    // it.
    std::atomic<std::size_t> failedAccepts{0};
    // Created by bind() only when TCP listens.
    std::optional<asio::steady_timer> acceptPause;
    bool acceptPaused = false;  // waiting for acceptPause or a closed connection
    bool acceptFailing = false; // reported to the log, not yet accepted again

    // A plain-text UDP session; `lastSeen` is the time of the last datagram that left it open, and
    // sweep() measures inactivity from it.
    struct UdpSession {
        SessionState state;
        Clock::time_point lastSeen;
    };
    // Keyed by address and port, so each client socket is its own session; only open sessions are
    // kept.
    std::map<udp::endpoint, UdpSession> udpSessions;
    std::optional<asio::steady_timer> sweepTimer;
    // Large enough for any UDP datagram, so none is cut short by the buffer.
    std::array<std::uint8_t, 65536> udpIn{};
    // The sender of the datagram being handled. The next receive() starts only after datagram()
    // returns, so replies still go to the right peer.
    udp::endpoint udpFrom;

    // Version 2 over UDP: one DTLS association per client address and port.
    struct DtlsPeer {
        // Filled in during the handshake and read when a failure is described.
        tls::HandshakeNote note;
        std::unique_ptr<DtlsEngine> engine;
        SessionState state;
        // Until true, every datagram from this peer goes to the engine's handshake rather than
        // being opened as application data.
        bool established = false;
        // When the association began; sweepDtls() drops handshakes older than handshakeMs.
        Clock::time_point since;
        Clock::time_point lastSeen;
    };
    // Tested as a boolean in datagram(); bind() sets it only when keys are configured.
    DtlsContext dtlsContext;
    // Held by pointer because the engine gets the address of the peer's `note` before the peer is
    // moved into the map.
    std::map<udp::endpoint, std::unique_ptr<DtlsPeer>> dtlsPeers;

    // Takes the audit log from the options when given, otherwise makes a fresh one.
    Impl(Responder r, HartIpServerOptions o)
        : responder(std::move(r)), options(std::move(o)),
          audit(options.audit ? options.audit : std::make_shared<AuditLog>()) {}

    // Used in log lines: a peer with an IPv6 address is written in brackets before the port, any
    // other peer as IPv4 address and port.
    static std::string describe(const SessionRecord& peer) {
        if (peer.ipv6 != std::array<std::uint8_t, 16>{}) {
            return "[" + asio::ip::address_v6(peer.ipv6).to_string() +
                   "]:" + std::to_string(peer.clientPort);
        }
        return asio::ip::address_v4(peer.ipv4).to_string() + ":" + std::to_string(peer.clientPort);
    }

    // The server's side of captured packets. An unparsable or unspecified listen address becomes
    // loopback, and the port is always the HART-IP default rather than the bound port.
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
        // Anything that is not a request, such as a response sent to the server, gets
        // MessageNotImplemented.
        if (h.type != hartip::MessageType::Request) {
            return nak(h, Status::MessageNotImplemented);
        }
        // The version 2 messages break out of the switch for version 1 sessions and fall through
        // to the MessageNotImplemented NAK at the end.
        switch (h.id) {
        case MessageId::SessionInitiate: {
            // Only the fixed session body is decoded; any bytes after it are ignored.
            if (body.size() < hartip::kSessionBodySize) {
                return nak(h, Status::TooFewDataBytes);
            }
            // A version 1 initiate on a server with keys and without allowInsecure is refused and
            // the connection is closed. An audit record is opened and closed at once, so the log
            // keeps the attempt.
            if (state.version == hartip::kVersion && options.keys && !options.allowInsecure) {
                // Only sessions with a pre-shared key may talk to the device.
                auto refused = state.peer;
                refused.status = session_status::kBadInitiate | session_status::kInsecure;
                audit->close(audit->open(refused), 0);
                say("HART-IP: refused a version 1 (plain text) session from " +
                    describe(state.peer) + ": this server needs version 2 (TLS or DTLS)");
                return nak(h, Status::VersionNotSupported, true);
            }
            auto session = hartip::decodeSession(body.first<hartip::kSessionBodySize>());
            // Host types 0 and 1 are the only valid ones; anything higher gets InvalidSelection
            // without opening a session.
            if (session.hostType > 1) {
                return nak(h, Status::InvalidSelection);
            }
            // A repeated initiate on an open session takes no new slot and no new audit record; it
            // only grants the timer again.
            if (!state.open) {
                // The slot is reserved first and given back if it was over the limit. For example,
                // with maxSessions 2 and two sessions open, fetch_add returns 2, so the count
                // returns to 2 and the client gets AllSessionsInUse and a closed connection.
                if (sessions.fetch_add(1) >= options.maxSessions) {
                    sessions.fetch_sub(1);
                    return nak(h, Status::AllSessionsInUse, true);
                }
                state.open = true;
                auto record = state.peer;
                // Version 1 sessions are marked insecure in the audit log; version 2 sessions keep
                // the peer's status.
                if (state.version == hartip::kVersion) {
                    record.status = session_status::kInsecure;
                }
                state.audit = audit->open(record);
            }
            // For example, with limits 1000 to 300000 ms, a request for 500 is granted 1000 and
            // answered SetToNearest. The response body carries the granted value.
            const auto asked = session.inactivityMs;
            session.inactivityMs =
                std::clamp(asked, options.minInactivityMs, options.maxInactivityMs);
            state.inactivityMs = session.inactivityMs;
            return response(h, hartip::encodeSession(session),
                            asked == session.inactivityMs ? Status::Success : Status::SetToNearest);
        }
        // Release with status 0 marks a close asked for by the client; the response then ends the
        // connection.
        case MessageId::SessionClose:
            if (!state.open) {
                return nak(h, Status::SessionNotOpen);
            }
            release(state, 0);
            return response(h, {}, Status::Success, true);
        case MessageId::KeepAlive:
            if (!state.open) {
                return nak(h, Status::SessionNotOpen);
            }
            return response(h, {});
        case MessageId::TokenPassingPdu: {
            if (!state.open) {
                return nak(h, Status::SessionNotOpen);
            }
            bool changed = false;
            auto answer = tokenPassing(h, body, changed);
            counted(state, changed);
            return answer;
        }
        case MessageId::DirectPdu: {
            if (state.version < hartip::kVersion2) {
                break;
            }
            if (!state.open) {
                return nak(h, Status::SessionNotOpen);
            }
            bool changed = false;
            auto answer = direct(h, body, changed);
            counted(state, changed);
            return answer;
        }
        // body[0] is the first record and body[1] the count. The page is cut to what fits one
        // message after the header.
        case MessageId::ReadAuditLog:
            if (state.version < hartip::kVersion2) {
                break;
            }
            if (!state.open) {
                return nak(h, Status::SessionNotOpen);
            }
            if (body.size() < hartip::kAuditRequestSize) {
                return nak(h, Status::TooFewDataBytes);
            }
            // Counted before encoding, so if the page includes this session's record, its counters
            // already include this request.
            counted(state, false);
            return response(
                h, audit->encode(body[0], body[1], hartip::kMaxMessage - hartip::kHeaderSize));
        }
        // Reached by unknown ids and by version 2 ids on a version 1 session.
        return nak(h, Status::MessageNotImplemented);
    }

    // The request is read where it arrived and the reply written straight into the bytes sent.
    void counted(const SessionState& state, bool changed) {
        // Each handled request adds one request and one response to the session's record;
        // `changed` marks a configuration change.
        audit->request(state.audit, changed);
        audit->response(state.audit);
    }

    // True only when a callback exists, it names `command` as configuration-changing, and the
    // response code is one that applied() accepts.
    bool changes(std::uint8_t command, std::uint8_t responseCode) const {
        return options.changesConfiguration && options.changesConfiguration(command) &&
               applied(responseCode);
    }

    // Commands for the server's own device (the first one, found by command 0 at polling
    // address 0 and then addressed by its long address), each answered in turn.
    Answer direct(const hartip::Header& h, std::span<const std::uint8_t> body, bool& changed) {
        // An empty result means the body could not be decoded, answered as too few bytes.
        const auto pdu = hartip::decodeDirect(body);
        if (!pdu) {
            return nak(h, hartip::Status::TooFewDataBytes);
        }
        hartip::DirectPdu reply;
        try {
            // The target is found on the first Direct PDU of any session and then reused for every
            // later session.
            if (!directTarget) {
                hart::Frame identify;
                identify.address = hart::Address::shortForm(0);
                const auto r = responder(identify);
                // Response code and status, then 254, the expanded device type (two bytes)
                // and, from the twelfth data byte on, the device id.
                if (!r || r->count < 14 || r->bytes[0] != 0) {
                    return nak(h, hartip::Status::InvalidSelection);
                }
                const auto& d = r->bytes;
                // The long address is the low six bits of d[3], then d[4], then the three device
                // id bytes d[11] to d[13].
                directTarget = hart::Address::longForm(
                    {static_cast<std::uint8_t>(d[3] & 0x3F), d[4], d[11], d[12], d[13]});
            }
            for (const auto& c : pdu->commands) {
                hartip::DirectCommand out{c.command, {}};
                // A command number above 0xFF cannot go in a HART frame's one-byte command field,
                // so it gets the fixed reply without reaching the device.
                if (c.command > 0xFF) {
                    out.data = {64}; // not implemented by this device
                    reply.commands.push_back(std::move(out));
                    continue;
                }
                hart::Frame request;
                request.address = *directTarget;
                request.command = static_cast<std::uint8_t>(c.command);
                request.append(c.data);
                // Each command is sent to the cached long address in turn; a missing reply or one
                // shorter than two bytes ends the whole PDU with a NAK, and earlier answers are
                // dropped.
                const auto r = responder(request);
                if (!r || r->count < 2) {
                    return nak(h, hartip::Status::InvalidSelection);
                }
                // The PDU carries a single device status, so the last command's status wins.
                reply.deviceStatus = r->bytes[1];
                out.data.push_back(r->bytes[0]);
                // Keeps the response code, then skips the status byte. For example, bytes {0,
                // 0x40, 7, 9} with count 4 give data {0, 7, 9} and device status 0x40.
                out.data.insert(out.data.end(), r->bytes.begin() + 2, r->bytes.begin() + r->count);
                // Once one command has changed configuration, `changed` stays true for the whole
                // PDU.
                changed = changed || changes(request.command, r->bytes[0]);
                reply.commands.push_back(std::move(out));
            }
        } catch (const hart::FrameError&) {
            return nak(h, hartip::Status::TooFewDataBytes);
        } catch (const std::exception&) {
            return nak(h, hartip::Status::Busy); // the device could not answer this time
        }
        const auto bytes = hartip::encodeDirect(reply);
        // The encoded answers plus the header must fit within kMaxMessage.
        if (bytes.size() + hartip::kHeaderSize > hartip::kMaxMessage) {
            return nak(h, hartip::Status::TooFewDataBytes); // the answers do not fit one message
        }
        return response(h, bytes);
    }

    Answer tokenPassing(const hartip::Header& h, std::span<const std::uint8_t> body,
                        bool& changed) {
        // The body must hold one complete HART frame; a frame that fails to parse gets
        // TooFewDataBytes.
        hart::FrameView request;
        try {
            request = hart::parse(body);
        } catch (const hart::FrameError&) {
            return nak(h, hartip::Status::TooFewDataBytes);
        }
        if (request.type != hart::FrameType::Request) {
            return nak(h, hartip::Status::InvalidSelection);
        }
        // The Responder writes its reply frame straight into `wire` and returns its length; zero
        // means no device answered at that address.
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
        // The reply is parsed only when a change callback exists, and data[0] is its response
        // code.
        if (options.changesConfiguration) {
            try {
                const auto reply = hart::parse(std::span(wire).first(n));
                changed = !reply.data.empty() && changes(request.command, reply.data[0]);
            } catch (const hart::FrameError&) {
                // the device's own reply; it is passed on as it is
            }
        }
        // The device's bytes go out unchanged as the response body.
        return response(h, std::span(wire).first(n));
    }

    // Does nothing for a session that is not open, so several close paths can call it. `status` is
    // stored in the audit record.
    void release(SessionState& state, std::uint16_t status) {
        if (state.open) {
            state.open = false;
            sessions.fetch_sub(1);
            audit->close(state.audit, status);
        }
    }

    // --- TCP ---

    // One TCP connection: plain text (version 1), or TLS (version 2) once a client opens with
    // a TLS handshake, which the plain connection sees in its first byte and hands over.
    template <class Stream>
    struct BasicConnection : std::enable_shared_from_this<BasicConnection<Stream>> {
        // True for the TLS stream; the same class serves plain sockets and TLS.
        static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;
        using std::enable_shared_from_this<BasicConnection<Stream>>::shared_from_this;

        Impl& server;
        Stream socket;
        asio::steady_timer timer;
        SessionState state;
        // Holds one whole message, since onHeader() rejects byte counts above kMaxMessage.
        std::array<std::uint8_t, hartip::kMaxMessage> in{};
        // A member, so the buffer stays alive until async_write completes.
        std::vector<std::uint8_t> out;
        PcapWriter::Endpoint client;
        // Guards against running finish() twice when the timer and an I/O handler both end the
        // connection.
        bool closed = false;
        bool handshaking = false;
        std::uint16_t endStatus = session_status::kAborted; // unless closed by the client
        tls::HandshakeNote note;

        // Any TLS context is passed on to the stream. Endpoint lookup errors are ignored; a failed
        // lookup leaves a default endpoint in the record.
        template <class... Args>
        BasicConnection(Impl& s, tcp::socket sock, Args&... context)
            : server(s), socket(std::move(sock), context...), timer(s.io) {
            asio::error_code ec;
            const auto peer = lowest().remote_endpoint(ec);
            client = captureEndpoint(peer.address(), peer.port());
            const auto local = lowest().local_endpoint(ec);
            state.peer = peerOf(peer.address(), peer.port(), local.port());
            // A TLS connection speaks version 2 from the start, and the note is attached so the
            // handshake can record what went wrong.
            if constexpr (kTls) {
                state.version = hartip::kVersion2;
                note.socket = lowest().native_handle();
                tls::attachNote(socket.native_handle(), &note);
            }
        }

        // The TCP socket under the TLS layer, or the socket itself for plain connections;
        // shutdown, close and endpoints always go through it.
        tcp::socket& lowest() {
            if constexpr (kTls) {
                return socket.next_layer();
            } else {
                return socket;
            }
        }

        // A TLS connection handshakes first. A plain one peeks when keys exist, otherwise it
        // starts reading headers at once.
        void start() {
            if constexpr (kTls) {
                handshake();
            } else {
                if (server.tlsContext) {
                    sniff();
                    return;
                }
                begin();
            }
        }

        // For TLS, capture begins only after the handshake, so the capture holds plaintext
        // HART-IP.
        void begin() {
            if (server.capture) {
                server.capture->tcpOpen(client, server.serverEndpoint());
            }
            arm();
            readHeader();
        }

        // With keys, the first byte tells a TLS handshake (a handshake record) from a version 1
        // header; it is looked at without being taken.
        void sniff() {
            // Armed before the peek, so a client that sends nothing is dropped after
            // connectionIdleMs.
            arm();
            lowest().async_receive(
                asio::buffer(in.data(), 1), tcp::socket::message_peek,
                [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
                    if (ec || n == 0 || self->closed) {
                        self->finish();
                        return;
                    }
                    constexpr std::uint8_t kHandshakeRecord = 0x16;
                    if (self->in[0] != kHandshakeRecord) {
                        self->begin();
                        return;
                    }
                    // Marking this object closed keeps finish() from closing the socket that now
                    // belongs to the TLS connection. No session was opened, so nothing is
                    // released.
                    self->closed = true; // the socket goes to the TLS connection
                    self->timer.cancel();
                    self->server.handOver(std::move(self->socket));
                });
        }

        // Handshake and timer race. If the timer wins, finish() closes the socket, the handshake
        // then completes with an error, and its handler returns quietly because `closed` is set.
        void handshake() {
            if constexpr (kTls) {
                handshaking = true;
                timer.expires_after(std::chrono::milliseconds(server.options.handshakeMs));
                timer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
                    if (!ec && self->handshaking && !self->closed) {
                        self->server.say("HART-IP: from " + Impl::describe(self->state.peer) +
                                         ": " +
                                         tls::serverFailure(asio::error::timed_out, self->note));
                        self->finish();
                    }
                });
                socket.async_handshake(
                    asio::ssl::stream_base::server,
                    [self = shared_from_this()](const asio::error_code& ec) {
                        self->handshaking = false;
                        if (self->closed) {
                            return;
                        }
                        if (ec) {
                            self->server.say("HART-IP: from " + Impl::describe(self->state.peer) +
                                             ": " + tls::serverFailure(ec, self->note));
                            self->finish();
                            return;
                        }
                        self->begin();
                    });
            }
        }

        // Before a session opens, the limit is connectionIdleMs; after it opens, the granted
        // inactivity time. Re-arming cancels the earlier wait, whose handler gets an error and
        // does nothing.
        void arm() {
            const auto ms = state.open ? state.inactivityMs : server.options.connectionIdleMs;
            timer.expires_after(std::chrono::milliseconds(ms));
            timer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
                if (!ec) {
                    self->endStatus = session_status::kTimedOut;
                    self->finish(); // inactivity: the session ends
                }
            });
        }

        // Reads exactly one header; the body length comes from it.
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
            const auto h =
                hartip::decodeHeader(std::span(in).template first<hartip::kHeaderSize>());
            // A version mismatch is answered with a NAK and the connection closes.
            if (h.version != state.version) {
                // Nothing after a header of another version can be trusted.
                record(hartip::kHeaderSize);
                send(nak(h, hartip::Status::VersionNotSupported, true));
                return;
            }
            // byteCount includes the header, so a value equal to kHeaderSize reads an empty body.
            // The upper bound keeps the read inside `in`.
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

        // Captures the first `n` bytes of `in` as client-to-server traffic.
        void record(std::size_t n) {
            if (server.capture) {
                server.capture->tcpData(client, server.serverEndpoint(), std::span(in).first(n));
            }
        }

        void onMessage(const hartip::Header& h) {
            record(h.byteCount);
            const bool wasOpen = state.open;
            auto answer = server.handle(
                state, h,
                std::span(in).subspan(hartip::kHeaderSize, h.byteCount - hartip::kHeaderSize));
            // A session that was open before this message and is closed after it was closed by the
            // client, so the audit status becomes 0.
            if (wasOpen && !state.open) {
                endStatus = 0; // the client closed its session
            }
            // Only an open session restarts its timer on each message. Before an initiate, the
            // connectionIdleMs timer set in begin() keeps running.
            if (state.open) {
                arm();
            }
            // An empty answer (the peer sent a NAK or Error) is not written; the next header is
            // read at once.
            if (answer.bytes.empty()) {
                readHeader();
            } else {
                send(std::move(answer));
            }
        }

        // Only one write is ever pending, because the next read starts only after it completes, so
        // `out` is never replaced during a write.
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

        // Logs any renegotiation seen, releases the session with `endStatus`, and shuts down the
        // TCP socket directly. connectionClosed() then lets a paused acceptor try again, since a
        // descriptor was just freed.
        void finish() {
            if (closed) {
                return;
            }
            closed = true;
            if (note.renegotiation) {
                server.say("HART-IP: from " + Impl::describe(state.peer) + ": " +
                           tls::serverFailure({}, note));
            }
            server.release(state, endStatus);
            if (server.capture) {
                server.capture->tcpClose(client, server.serverEndpoint());
            }
            asio::error_code ignored;
            timer.cancel();
            lowest().shutdown(tcp::socket::shutdown_both, ignored);
            lowest().close(ignored);
            server.connectionClosed();
        }
    };
    using Connection = BasicConnection<tcp::socket>;
    using TlsConnection = BasicConnection<asio::ssl::stream<tcp::socket>>;

    // The TLS connection takes over the socket. tlsContext is set here because sniff(), the only
    // caller, runs only when it exists.
    void handOver(tcp::socket socket) {
        std::make_shared<TlsConnection>(*this, std::move(socket), *tlsContext)->start();
    }

    // Lines are dropped when no log callback is configured.
    void say(const std::string& line) const {
        if (options.log) {
            options.log(line);
        }
    }

    // operation_aborted means the acceptor was closed or the io stopped, so the chain ends there.
    // After each accepted connection, the next accept is started.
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
            // Disables Nagle's algorithm so small replies go out without delay; a failure is
            // ignored.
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
        // The first failure of a run is logged; later ones only add to the count until an accept
        // succeeds.
        ++failedAccepts;
        if (!acceptFailing) {
            acceptFailing = true;
            say("HART-IP server: cannot accept connections (" + ec.message() +
                "); trying again every " + std::to_string(options.acceptRetry.count()) +
                " ms and when a connection closes, open sessions are still served");
        }
        // Whichever comes first, the timer or connectionClosed(), clears `acceptPaused` and
        // accepts again. A cancelled timer reports an error and so does nothing.
        acceptPaused = true;
        acceptPause->expires_after(options.acceptRetry);
        acceptPause->async_wait([this](const asio::error_code& e) {
            if (!e && acceptPaused) {
                acceptPaused = false;
                accept();
            }
        });
    }

    // Resumes accepting at once if a failed accept paused it.
    void connectionClosed() {
        if (acceptPaused) {
            acceptPaused = false;
            acceptPause->cancel();
            accept();
        }
    }

    // --- UDP ---

    void receive() {
        // Errors other than operation_aborted drop that datagram, and receiving continues.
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

    // An empty buffer means the engine had nothing to send.
    void sendDatagram(const std::vector<std::uint8_t>& bytes) {
        if (!bytes.empty()) {
            asio::error_code ignored; // a vanished client is no concern of the server
            udpSocket->send_to(asio::buffer(bytes), udpFrom, 0, ignored);
        }
    }

    // A NAK for a datagram that is no well-framed message of `version`; nothing otherwise.
    static std::optional<Answer> malformed(std::span<const std::uint8_t> d, std::uint8_t version,
                                           hartip::Header& h) {
        // A datagram shorter than a header is answered with whatever the caller's header holds,
        // marked as a request.
        if (d.size() < hartip::kHeaderSize) {
            h.type = hartip::MessageType::Request;
            return nak(h, hartip::Status::TooFewDataBytes);
        }
        h = hartip::decodeHeader(d.first<hartip::kHeaderSize>());
        if (h.version != version) {
            return nak(h, hartip::Status::VersionNotSupported);
        }
        // byteCount must equal the datagram length exactly, since each datagram carries one
        // message.
        if (h.byteCount != d.size()) {
            return nak(h, hartip::Status::TooFewDataBytes);
        }
        return std::nullopt;
    }

    void dtlsDatagram(std::span<const std::uint8_t> datagram) {
        auto found = dtlsPeers.find(udpFrom);
        if (found != dtlsPeers.end() && found->second->established && isClientHello(datagram)) {
            // The client started over from the same address: its old association is gone.
            release(found->second->state, session_status::kAborted);
            dtlsPeers.erase(found);
            found = dtlsPeers.end();
        }
        // A new association is made only for a client hello and only while fewer associations
        // exist than maxSessions.
        if (found == dtlsPeers.end()) {
            // Only a client hello opens an association; anything else from a stranger (a
            // flight retransmitted after the server gave up on it) is dropped unanswered.
            if (!isClientHello(datagram) || dtlsPeers.size() >= options.maxSessions) {
                return; // no state, and no answer to amplify, for more peers than sessions
            }
            auto peer = std::make_unique<DtlsPeer>();
            peer->engine = std::make_unique<DtlsEngine>(dtlsContext.get(), true, &peer->note);
            peer->state.version = hartip::kVersion2;
            asio::error_code ec;
            peer->state.peer =
                peerOf(udpFrom.address(), udpFrom.port(), udpSocket->local_endpoint(ec).port());
            peer->since = Clock::now();
            found = dtlsPeers.emplace(udpFrom, std::move(peer)).first;
        }
        auto& p = *found->second;
        p.lastSeen = Clock::now();
        std::vector<std::uint8_t> out;
        // Any flight the engine produced is sent even when the handshake failed, so the client can
        // receive the engine's reply.
        if (!p.established) {
            const auto step = p.engine->handshake(datagram, out);
            sendDatagram(out);
            if (step == DtlsEngine::Step::Failed) {
                say("HART-IP: from " + describe(p.state.peer) +
                    " (udp): " + tls::serverFailure(p.engine->error(), p.note, "DTLS"));
                dtlsPeers.erase(found);
                return;
            }
            // Until the handshake reports Established, later datagrams keep going to handshake().
            p.established = step == DtlsEngine::Step::Established;
            return;
        }
        std::vector<std::uint8_t> plain;
        // Decrypts one record. `out` may hold records the engine must send back, and a false
        // result ends the association with an aborted session.
        const bool ok = p.engine->open(datagram, plain, out);
        sendDatagram(out);
        if (!ok) {
            release(p.state, session_status::kAborted);
            dtlsPeers.erase(found);
            return;
        }
        // A record with no application data needs no answer.
        if (plain.empty()) {
            return;
        }
        const auto client = captureEndpoint(udpFrom.address(), udpFrom.port());
        if (capture) {
            capture->udp(client, serverEndpoint(), plain);
        }
        hartip::Header h{};
        // Inside DTLS, only version 2 headers are accepted.
        auto answer = malformed(plain, hartip::kVersion2, h);
        if (!answer) {
            answer = handle(
                p.state, h,
                std::span(plain).subspan(hartip::kHeaderSize, plain.size() - hartip::kHeaderSize));
        }
        if (!answer->bytes.empty()) {
            if (capture) {
                capture->udp(serverEndpoint(), client, answer->bytes);
            }
            out.clear();
            // The answer is encrypted into one DTLS datagram.
            p.engine->seal(answer->bytes, out);
            sendDatagram(out);
        }
        // A closing answer is followed by a DTLS shutdown, then the session is released with
        // status 0 and the association dropped.
        if (answer->close) {
            out.clear();
            p.engine->shutdown(out);
            sendDatagram(out);
            release(p.state, 0);
            dtlsPeers.erase(found);
        }
    }

    void datagram(std::size_t n) {
        // With keys, DTLS records go to the DTLS path; everything else is handled as plain version
        // 1, where handle() may still refuse the initiate.
        if (dtlsContext && isDtlsRecord(std::span(udpIn).first(n))) {
            dtlsDatagram(std::span(udpIn).first(n));
            return;
        }
        const auto client = captureEndpoint(udpFrom.address(), udpFrom.port());
        if (capture) {
            capture->udp(client, serverEndpoint(), std::span(udpIn).first(n));
        }
        Answer answer;
        hartip::Header h{};
        if (auto refused = malformed(std::span(udpIn).first(n), hartip::kVersion, h)) {
            answer = std::move(*refused);
        } else {
            // The session is copied out of the map, handled, and written back; an unknown sender
            // starts with fresh state and its own address.
            auto found = udpSessions.find(udpFrom);
            SessionState state = found == udpSessions.end() ? SessionState{} : found->second.state;
            if (found == udpSessions.end()) {
                asio::error_code ec;
                state.peer =
                    peerOf(udpFrom.address(), udpFrom.port(), udpSocket->local_endpoint(ec).port());
            }
            answer = handle(state, h,
                            std::span(udpIn).subspan(hartip::kHeaderSize, n - hartip::kHeaderSize));
            // Only open sessions are stored, with a fresh lastSeen. A closed or refused session is
            // removed, and `close` has no other effect on plain UDP.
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

    // The period is half the minimum inactivity, kept within 10 to 1000 ms. For example, 1000 ms
    // gives 500 ms, 10 gives 10 because 5 is raised, and 60000 gives 1000. Each run schedules the
    // next, until the wait fails.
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
                // A session is kept while it has been quiet for less than its granted timer.
                if (now - s.lastSeen < std::chrono::milliseconds(s.state.inactivityMs)) {
                    ++it;
                    continue;
                }
                release(s.state, session_status::kTimedOut);
                it = udpSessions.erase(it);
            }
            sweepDtls(now);
            sweep();
        });
    }

    // Handshakes that do not finish, and associations idle past their session's timer (or
    // without a session past the connection idle time), end here.
    void sweepDtls(Clock::time_point now) {
        for (auto it = dtlsPeers.begin(); it != dtlsPeers.end();) {
            auto& p = *it->second;
            const auto quiet = now - p.lastSeen;
            // A handshake unfinished after handshakeMs is logged and dropped. An established
            // association with no open session uses connectionIdleMs.
            if (!p.established && now - p.since >= std::chrono::milliseconds(options.handshakeMs)) {
                say("HART-IP: from " + describe(p.state.peer) +
                    " (udp): " + tls::serverFailure(asio::error::timed_out, p.note, "DTLS"));
            } else if (p.established && quiet >= std::chrono::milliseconds(
                                                     p.state.open ? p.state.inactivityMs
                                                                  : options.connectionIdleMs)) {
                release(p.state, session_status::kTimedOut);
            } else {
                ++it;
                continue;
            }
            it = dtlsPeers.erase(it);
        }
    }

    // Throws LinkError on a bad address or a failed bind. TCP is bound before UDP so UDP can reuse
    // a port TCP chose. No handler runs until run() or start().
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
                // Lets the port be bound again while old connections linger in TIME_WAIT.
                acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
                acceptor->bind(endpoint, ec);
            }
            if (!ec) {
                // Asks for the largest backlog the system allows.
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
        // Keys set up both TLS for TCP and DTLS for UDP, and the audit log is told that security
        // changed.
        if (options.keys) {
            tlsContext.emplace(asio::ssl::context::tls_server);
            tls::configureServer(tlsContext->native_handle(), *options.keys);
            dtlsContext = dtlsServerContext(*options.keys);
            audit->securityChanged();
        }
        // The pause timer exists before the first accept, because acceptFailed() uses it.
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

// bind() runs in the constructor, so a server that cannot listen is never built.
HartIpServer::HartIpServer(Responder responder, HartIpServerOptions options)
    : impl_(std::make_shared<Impl>(std::move(responder), std::move(options))) {
    impl_->bind();
}

// stop() makes io.run() return, so the join does not block forever.
HartIpServer::~HartIpServer() {
    stop();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
}

// Zero when that transport is not enabled.
std::uint16_t HartIpServer::tcpPort() const {
    return impl_->acceptor ? impl_->acceptor->local_endpoint().port() : 0;
}

std::uint16_t HartIpServer::udpPort() const {
    return impl_->udpSocket ? impl_->udpSocket->local_endpoint().port() : 0;
}

std::size_t HartIpServer::openSessions() const {
    return impl_->sessions.load();
}

AuditLog& HartIpServer::auditLog() const {
    return *impl_->audit;
}

std::size_t HartIpServer::failedAccepts() const {
    return impl_->failedAccepts.load();
}

// Blocks the caller until stop() is called.
void HartIpServer::run() {
    impl_->io.run();
}

void HartIpServer::start() {
    // The thread holds a raw pointer to Impl; the destructor joins it before Impl is destroyed.
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

// Any session records still open in the audit log are closed as aborted.
void HartIpServer::stop() {
    impl_->io.stop();
    impl_->audit->closeAll(session_status::kAborted);
}

// If the stop token was already requested, the callback runs during construction. The io_context
// is then already stopped, so run() returns at once.
void serveHartIp(Responder responder, HartIpServerOptions options, const std::stop_token& stop) {
    HartIpServer server(std::move(responder), std::move(options));
    const std::stop_callback onStop(stop, [&server] { server.stop(); });
    server.run();
}

// Hands back the Responder's own synchronized() result.
Responder synchronized(const Responder& responder) {
    return responder.synchronized();
}

} // namespace hartlink
