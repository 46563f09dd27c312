// The device's side of HART-IP: a server on TCP and UDP (port 5094 unless told otherwise)
// that keeps sessions, answers session initiate, close and keep-alive, hands each
// token-passing PDU to a Responder and sends back its reply frame. Any byte stream a client
// sends ends in a NAK or a closed connection, never in a crash; every session ends at its
// inactivity timer or when the client closes it. A process out of file descriptors keeps
// serving its open sessions and pauses accepting new connections. With pre-shared keys it also
// serves version 2 sessions over TLS and DTLS (Direct PDU, Read Audit Log) on the same port.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "link/audit_log.h"
#include "link/channel.h"
#include "link/hartip.h"
#include "link/psk.h"

namespace hartlink {

struct HartIpServerOptions {
    std::string address = "127.0.0.1";         // the interface to listen on
    std::uint16_t port = hartip::kDefaultPort; // 0: any free port (tests)
    bool tcp = true;
    bool udp = true;
    // Inactivity timers a client may ask for; others are clamped and answered "set to
    // nearest possible value".
    std::uint32_t minInactivityMs = 100;
    std::uint32_t maxInactivityMs = 3600000;
    // A TCP connection that opens no session is closed after this long.
    std::uint32_t connectionIdleMs = 10000;
    std::size_t maxSessions = 64;
    std::string capturePath; // when set, every message goes into this pcap file
    // Called on the server's thread with one line for an operator: a condition that keeps the
    // server from serving new clients, and its end; each refused handshake or session (never
    // a key).
    std::function<void(const std::string&)> log;
    // While accepting a connection fails (no file descriptor left), the server tries again after
    // this pause or as soon as one of its connections closes.
    std::chrono::milliseconds acceptRetry{250};

    // Version 2: with keys, the same port also takes TLS sessions (TCP) and DTLS sessions
    // (UDP) whose client knows one of the keys, and refuses version 1 sessions unless
    // allowInsecure. Without keys, version 1 only.
    std::shared_ptr<const PskStore> keys;
    bool allowInsecure = false;
    // A TLS or DTLS handshake that has not finished after this long is dropped.
    std::uint32_t handshakeMs = 5000;
    // Whether a command changes the device's configuration (counted in the audit log).
    std::function<bool(std::uint8_t command)> changesConfiguration;
    // The record of sessions; a fresh one unless given (to carry it across restarts).
    std::shared_ptr<AuditLog> audit;
};

class HartIpServer {
  public:
    // Binds the sockets; throws LinkError when it cannot.
    HartIpServer(Responder responder, HartIpServerOptions options);
    ~HartIpServer(); // stops and joins the background thread, if any
    HartIpServer(const HartIpServer&) = delete;
    HartIpServer& operator=(const HartIpServer&) = delete;

    [[nodiscard]] std::uint16_t tcpPort() const;
    [[nodiscard]] std::uint16_t udpPort() const;
    [[nodiscard]] std::size_t openSessions() const;
    [[nodiscard]] AuditLog& auditLog() const;
    // Accepts that failed since the server started.
    [[nodiscard]] std::size_t failedAccepts() const;

    void run();   // serves on the calling thread until stop()
    void start(); // serves on a background thread
    void stop();  // from any thread

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// Serves until the stop token is triggered (the tool connects it to SIGINT/SIGTERM).
void serveHartIp(Responder responder, HartIpServerOptions options, const std::stop_token& stop);

// A responder that several servers (HART-IP and serial) may call from their own threads.
Responder synchronized(const Responder& responder);

} // namespace hartlink
