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
// Version 2: sessions run inside TLS (TCP) or DTLS (UDP) with a pre-shared key, and add Direct
// PDU and Read Audit Log.
inline constexpr std::uint8_t kVersion2 = 2;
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
    DirectPdu = 4,
    ReadAuditLog = 5,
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

// Direct PDU body: device status, extended device status, then per command its number (two
// bytes), byte count and data. A request carries zero status bytes; in a response each
// command's data opens with its response code.
struct DirectCommand {
    std::uint16_t command = 0;
    std::vector<std::uint8_t> data;
};
struct DirectPdu {
    std::uint8_t deviceStatus = 0;
    std::uint8_t extendedStatus = 0;
    std::vector<DirectCommand> commands;
};
// Throws std::length_error for a command with more than 255 data bytes.
std::vector<std::uint8_t> encodeDirect(const DirectPdu& pdu);
// std::nullopt when the byte counts do not add up to the body or no command is in it.
std::optional<DirectPdu> decodeDirect(std::span<const std::uint8_t> body);

// Read Audit Log request body: the first record wanted and how many.
inline constexpr std::size_t kAuditRequestSize = 2;

} // namespace hartlink::hartip
