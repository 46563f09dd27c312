// The HART-IP message: an eight-byte header (version, message type, message id, status,
// sequence number, byte count of the whole message) and a body. Pure byte layout, no I/O, so
// that the client, the server, the capture writer and the tests share one reading of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hart/frame.h"

namespace hartlink::hartip {

inline constexpr std::uint16_t kDefaultPort = 5094;
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 8;
// Host type and inactivity close timer.
inline constexpr std::size_t kSessionBodySize = 5;
// The largest message either side accepts: a header and a whole token-passing frame.
inline constexpr std::size_t kMaxMessage = kHeaderSize + hart::kMaxFrame;

enum class MessageType : std::uint8_t {
    Request = 0,
    Response = 1,
    Publish = 2,
    Error = 3,
    Nak = 15,
};

enum class MessageId : std::uint8_t {
    SessionInitiate = 0,
    SessionClose = 1,
    KeepAlive = 2,
    TokenPassingPdu = 3,
};

// The status byte of responses and NAKs. The numbers follow HART's response-code numbering.
enum class Status : std::uint8_t {
    Success = 0,
    InvalidSelection = 2, // unknown host type, or no device at the frame's address
    TooFewDataBytes = 5,  // byte count or body too short or too long for the message
    SetToNearest = 8,     // inactivity timer clamped into the server's range (a warning)
    VersionNotSupported = 14,
    AllSessionsInUse = 15,
    SessionNotOpen = 16, // a token-passing PDU or keep-alive before session initiate
    Busy = 32,
    MessageNotImplemented = 64, // unknown message id or message type
};

// "version not supported (14)" style.
std::string describe(Status status);
std::string describe(MessageId id);

struct Header {
    std::uint8_t version = kVersion;
    MessageType type = MessageType::Request;
    MessageId id = MessageId::TokenPassingPdu;
    std::uint8_t status = 0;
    std::uint16_t sequence = 0;
    std::uint16_t byteCount = kHeaderSize; // header included
};

// Bytes of a header; reading never fails (the caller checks version, id and byte count).
std::array<std::uint8_t, kHeaderSize> encodeHeader(const Header& header);
Header decodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes);

// A whole message: the header with its byte count set from the body, then the body.
std::vector<std::uint8_t> message(Header header, std::span<const std::uint8_t> body);

// Session initiate body: host type (1 = primary), inactivity close timer in milliseconds.
struct SessionParameters {
    std::uint8_t hostType = 1;
    std::uint32_t inactivityMs = 60000;
};
std::array<std::uint8_t, kSessionBodySize> encodeSession(const SessionParameters& p);
SessionParameters decodeSession(std::span<const std::uint8_t, kSessionBodySize> bytes);

} // namespace hartlink::hartip
