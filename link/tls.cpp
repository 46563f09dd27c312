/*
 * Sets up OpenSSL contexts for pre-shared-key TLS 1.2 or DTLS 1.2 and turns handshake failures
 * into readable messages. configureServer and configureClient put a pointer to the key store or
 * the client's entry into the context's ex-data, where the key callbacks serverKey and clientKey
 * look it up, so that object must outlive the context. On the server, attachNote links a
 * per-connection HandshakeNote that serverKey, serverInfo and serverMessage fill in during the
 * handshake and serverFailure reads afterwards. causeOf sorts asio and OpenSSL error codes into a
 * Cause that both failure functions phrase from their own side.
 */
#include "link/tls.h"

#include <openssl/err.h>
#include <openssl/proverr.h>
#include <sys/socket.h>

#include <algorithm>
#include <asio/ssl.hpp>
#include <cstring>

namespace hartlink::tls {
namespace {

// An ex-data slot allocated once on first call and shared by every SSL object; it holds the
// HandshakeNote pointer set by attachNote.
int noteIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Key material lives with the context: the client's one entry, the server's store.
int contextIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Returns the key length, or 0 when the key does not fit the callback's buffer, which OpenSSL
// treats as no key and so a failed handshake.
unsigned int copyKey(const SecretBytes& key, unsigned char* out, unsigned int room) {
    if (key.bytes().size() > room) {
        return 0;
    }
    std::memcpy(out, key.bytes().data(), key.bytes().size());
    return static_cast<unsigned int>(key.bytes().size());
}

unsigned int serverKey(SSL* ssl, const char* identity, unsigned char* psk, unsigned int maxPsk) {
    const auto* keys =
        static_cast<const PskStore*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), contextIndex()));
    auto* note = static_cast<HandshakeNote*>(SSL_get_ex_data(ssl, noteIndex()));
    // A null identity is looked up as an empty name.
    const std::string_view name = identity == nullptr ? std::string_view{} : identity;
    const SecretBytes* key = keys == nullptr ? nullptr : keys->find(name);
    if (note != nullptr) {
        note->identity.clear();
        // The note keeps at most kMaxIdentity characters, each space, control or non-ASCII
        // character replaced by '?', so messages built from it stay printable; "ab c\n" becomes
        // "ab?c?".
        for (const char c : name.substr(0, kMaxIdentity)) {
            note->identity += (c > ' ' && c <= '~') ? c : '?';
        }
        // Recorded whatever happens to the copy below, so serverFailure can tell an unknown
        // identity apart even when the handshake error itself is vague.
        note->knownIdentity = key != nullptr;
    }
    return key == nullptr ? 0 : copyKey(*key, psk, maxPsk);
}

unsigned int clientKey(SSL* ssl, const char* /*hint*/, char* identity, unsigned int maxIdentity,
                       unsigned char* psk, unsigned int maxPsk) {
    const auto* entry =
        static_cast<const PskEntry*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), contextIndex()));
    // The identity must fit together with its terminating NUL; otherwise 0 ends the handshake.
    if (entry == nullptr || entry->identity.size() + 1 > maxIdentity) {
        return 0;
    }
    std::memcpy(identity, entry->identity.c_str(), entry->identity.size() + 1);
    return copyKey(entry->key, psk, maxPsk);
}

// Follows each server session: its first handshake finishing, then any handshake record
// after it, which can only be a renegotiation.
void serverInfo(const SSL* ssl, int where, int /*value*/) {
    auto* note = static_cast<HandshakeNote*>(SSL_get_ex_data(ssl, noteIndex()));
    // Marks the first completed handshake; from then on serverMessage treats an incoming handshake
    // record as renegotiation.
    if (note != nullptr && (where & SSL_CB_HANDSHAKE_DONE) != 0) {
        note->established = true;
    }
}

// Called for each record; with SSL3_RT_HEADER the bytes are an incoming record's header, whose
// first byte is the content type.
void serverMessage(int writing, int /*version*/, int contentType, const void* bytes,
                   std::size_t length, SSL* ssl, void* /*arg*/) {
    auto* note = static_cast<HandshakeNote*>(SSL_get_ex_data(ssl, noteIndex()));
    // DTLS is left to OpenSSL's own refusal: there a client legitimately sends its last
    // flight again when the server's answer to it was lost.
    if (writing != 0 || note == nullptr || !note->established || note->renegotiation ||
        contentType != SSL3_RT_HEADER || length < 1 || SSL_is_dtls(ssl) != 0) {
        return;
    }
    // The note is marked once, so later records are skipped by the test above, and when the note
    // carries a socket it is shut down both ways.
    if (static_cast<const unsigned char*>(bytes)[0] == SSL3_RT_HANDSHAKE) {
        note->renegotiation = true;
        if (note->socket >= 0) {
            ::shutdown(note->socket, SHUT_RDWR); // the pending read ends, and the connection
        }
    }
}

void common(SSL_CTX* context, bool datagram) {
    // Minimum and maximum are equal, so only version 1.2 is negotiated: TLS on streams, DTLS on
    // datagrams.
    const int version = datagram ? DTLS1_2_VERSION : TLS1_2_VERSION;
    SSL_CTX_set_min_proto_version(context, version);
    SSL_CTX_set_max_proto_version(context, version);
    SSL_CTX_set_cipher_list(context, kPskCiphers);
    // Renegotiation is refused: a client cannot make the server repeat handshakes.
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION |
                                     SSL_OP_NO_TICKET | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // No peer certificate is verified; with the PSK suites the shared key is what each side must
    // hold.
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
}

// Broad classes of handshake failure that clientFailure and serverFailure each phrase from their
// own side.
enum class Cause { WrongKey, UnknownIdentity, NotTls, NoCommonSuite, Closed, TimedOut, Other };

struct ReasonCause {
    int library;
    int reason;
    Cause cause;
};

// OpenSSL's reasons for a failed handshake, and what each most likely means here.
constexpr ReasonCause kReasons[] = {
    {ERR_LIB_SSL,  SSL_R_SSLV3_ALERT_BAD_RECORD_MAC,          Cause::WrongKey       },
    {ERR_LIB_SSL,  SSL_R_TLSV1_ALERT_DECRYPT_ERROR,           Cause::WrongKey       },
    {ERR_LIB_SSL,  SSL_R_DECRYPTION_FAILED_OR_BAD_RECORD_MAC, Cause::WrongKey       },
    {ERR_LIB_SSL,  SSL_R_DIGEST_CHECK_FAILED,                 Cause::WrongKey       },
    {ERR_LIB_SSL,  SSL_R_TLSV1_ALERT_UNKNOWN_PSK_IDENTITY,    Cause::UnknownIdentity},
    {ERR_LIB_SSL,  SSL_R_PSK_IDENTITY_NOT_FOUND,              Cause::UnknownIdentity},
    {ERR_LIB_SSL,  SSL_R_WRONG_VERSION_NUMBER,                Cause::NotTls         },
    {ERR_LIB_SSL,  SSL_R_PACKET_LENGTH_TOO_LONG,              Cause::NotTls         },
    {ERR_LIB_SSL,  SSL_R_RECORD_LENGTH_MISMATCH,              Cause::NotTls         },
    {ERR_LIB_SSL,  SSL_R_UNKNOWN_PROTOCOL,                    Cause::NotTls         },
    {ERR_LIB_SSL,  SSL_R_HTTP_REQUEST,                        Cause::NotTls         },
    {ERR_LIB_SSL,  SSL_R_NO_SHARED_CIPHER,                    Cause::NoCommonSuite  },
    {ERR_LIB_SSL,  SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE,       Cause::NoCommonSuite  },
    {ERR_LIB_SSL,  SSL_R_TLSV1_ALERT_PROTOCOL_VERSION,        Cause::NoCommonSuite  },
    {ERR_LIB_SSL,  SSL_R_UNSUPPORTED_PROTOCOL,                Cause::NoCommonSuite  },
    {ERR_LIB_SSL,  SSL_R_UNEXPECTED_EOF_WHILE_READING,        Cause::Closed         },
 // A record that does not decrypt under the key agreed: the other side's key differs.
    {ERR_LIB_PROV, PROV_R_CIPHER_OPERATION_FAILED,            Cause::WrongKey       },
};

// Timeouts and closed connections are recognised from asio's codes first; only SSL-category errors
// are split into OpenSSL library and reason and looked up in kReasons, and any pair without a row
// is Other.
Cause causeOf(const asio::error_code& error) {
    if (error == asio::error::timed_out) {
        return Cause::TimedOut;
    }
    if (error == asio::error::eof || error == asio::error::connection_reset ||
        error == asio::ssl::error::stream_truncated) {
        return Cause::Closed;
    }
    if (error.category() == asio::error::get_ssl_category()) {
        const auto code = static_cast<unsigned long>(error.value());
        const int library = ERR_GET_LIB(code);
        const int reason = ERR_GET_REASON(code);
        const auto* row =
            std::find_if(std::begin(kReasons), std::end(kReasons), [&](const ReasonCause& r) {
                return r.library == library && r.reason == reason;
            });
        if (row != std::end(kReasons)) {
            return row->cause;
        }
    }
    return Cause::Other;
}

} // namespace

void configureServer(SSL_CTX* context, const PskStore& keys, bool datagram) {
    common(context, datagram);
    // Only the pointer is stored, so the store must outlive the context; the const_cast serves the
    // void* slot, and serverKey reads it back as const.
    SSL_CTX_set_ex_data(context, contextIndex(), const_cast<PskStore*>(&keys));
    SSL_CTX_set_psk_server_callback(context, serverKey);
    SSL_CTX_set_info_callback(context, serverInfo);
    // Both callbacks act only on connections that attachNote gave a note.
    SSL_CTX_set_msg_callback(context, serverMessage);
}

void configureClient(SSL_CTX* context, const PskEntry& entry, bool datagram) {
    common(context, datagram);
    // As on the server, only the entry's address is kept, so the entry must outlive the context.
    SSL_CTX_set_ex_data(context, contextIndex(), const_cast<PskEntry*>(&entry));
    SSL_CTX_set_psk_client_callback(context, clientKey);
}

// Must run on each server SSL before its handshake for the callbacks to record anything; the note
// is held by pointer and must outlive the handshake.
void attachNote(SSL* ssl, HandshakeNote* note) {
    SSL_set_ex_data(ssl, noteIndex(), note);
}

std::string clientFailure(const asio::error_code& error, const std::string& identity,
                          const std::string& protocol) {
    const std::string& p = protocol;
    // Each case returns; Other falls through to the generic message carrying asio's own text.
    switch (causeOf(error)) {
    case Cause::WrongKey:
        return p + " handshake refused: the pre-shared key for identity '" + identity +
               "' is not the server's (wrong key)";
    case Cause::UnknownIdentity:
        return p + " handshake refused: the server does not know the identity '" + identity + "'";
    case Cause::NotTls:
        return p + " handshake failed: the server does not speak " + p +
               " on this port (a HART-IP "
               "version 1 server? then use hartip:// or hartip+udp://)";
    case Cause::NoCommonSuite:
        return p + " handshake failed: no common TLS version or pre-shared-key cipher suite (the "
                   "server may not support HART-IP version 2)";
    case Cause::Closed:
        return p +
               " handshake failed: the server closed the connection (it may not support "
               "HART-IP version 2, or refused the identity '" +
               identity + "')";
    case Cause::TimedOut:
        return p + " handshake failed: no answer in time (the server may not speak " + p +
               " on this "
               "port)";
    case Cause::Other:
        break;
    }
    return p + " handshake failed: " + error.message();
}

std::string serverFailure(const asio::error_code& error, const HandshakeNote& note,
                          const std::string& protocol) {
    const std::string& p = protocol;
    const std::string who =
        note.identity.empty() ? std::string("no identity yet") : "identity '" + note.identity + "'";
    // Checked before the error code: the note records renegotiation and an identity serverKey
    // could not find directly, whatever error the handshake then reports.
    if (note.renegotiation) {
        return p + " renegotiation refused (" + who + "): connection closed";
    }
    // An empty identity means serverKey never ran, so the error code decides.
    if (!note.identity.empty() && !note.knownIdentity) {
        return p + " handshake refused: unknown identity '" + note.identity + "'";
    }
    switch (causeOf(error)) {
    case Cause::WrongKey:
        return p + " handshake refused: wrong key for " + who;
    case Cause::UnknownIdentity:
        return p + " handshake refused: unknown identity";
    case Cause::NotTls:
        return p + " handshake failed: the client does not speak " + p;
    case Cause::NoCommonSuite:
        return p + " handshake failed: no common TLS version or pre-shared-key cipher suite (" +
               who + ")";
    case Cause::Closed:
        return p + " handshake ended: the client closed the connection (" + who + ")";
    case Cause::TimedOut:
        return p + " handshake did not finish in time (" + who + ")";
    case Cause::Other:
        break;
    }
    return p + " handshake failed (" + who + "): " + error.message();
}

} // namespace hartlink::tls
