// The TLS side of HART-IP version 2 sessions: contexts that offer TLS 1.2 with pre-shared-key
// cipher suites only (no certificates), the server's lookup of a client's identity, and the
// words for a handshake that failed. The same settings serve DTLS (link/dtls.cpp).
#pragma once

#include <openssl/ssl.h>

#include <asio.hpp>
#include <string>

#include "link/psk.h"

namespace hartlink::tls {

// The pre-shared-key suites offered, strongest first.
inline constexpr const char* kPskCiphers =
    "PSK-AES128-GCM-SHA256:PSK-AES256-GCM-SHA384:PSK-AES128-CCM:PSK-AES128-CBC-SHA256";

// What a server learns about one handshake, for its log.
struct HandshakeNote {
    std::string identity; // as the client sent it (printable characters only)
    bool knownIdentity = false;
    bool established = false;
    // The client started another handshake on an established session (renegotiation, which
    // is refused): the connection ends, its socket (when given) shut down at once.
    bool renegotiation = false;
    int socket = -1;
};

// Sets protocol versions (TLS 1.2, or DTLS 1.2 for a datagram context), suites and the
// identity callback. `keys` (server) or `entry` (client) must outlive the context.
void configureServer(SSL_CTX* context, const PskStore& keys, bool datagram = false);
void configureClient(SSL_CTX* context, const PskEntry& entry, bool datagram = false);

// Lets the server's identity callback report into `note` for this connection.
void attachNote(SSL* ssl, HandshakeNote* note);

// Why a client's handshake failed, in words that name the likely cause; `identity` is the one
// offered. `protocol` is "TLS" or "DTLS".
std::string clientFailure(const asio::error_code& error, const std::string& identity,
                          const std::string& protocol = "TLS");
// Why a server's handshake with one client failed, for its log.
std::string serverFailure(const asio::error_code& error, const HandshakeNote& note,
                          const std::string& protocol = "TLS");

} // namespace hartlink::tls
