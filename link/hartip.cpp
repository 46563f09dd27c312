/*
 * Turns HART-IP headers, session-initiate bodies and Direct PDU bodies into bytes and back, and
 * names status codes and message ids for error text. Every multi-byte field is written high byte
 * first. The header and session decoders take fixed-size spans, so they cannot read short.
 * decodeDirect walks a variable-length body and refuses any count that overruns it. message() ties
 * a header to its body by setting the byte count just before encoding.
 */
#include "link/hartip.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace hartlink::hartip {
namespace {

// Pairs a status with its text. A searched table is used because the status numbers have gaps (0,
// 2, 5, 8, 14 and so on), so no plain array indexed by value would fit.
struct StatusName {
    Status status;
    const char* text;
};
constexpr StatusName kStatusNames[] = {
    {Status::Success,               "success"                      },
    {Status::InvalidSelection,      "invalid selection"            },
    {Status::TooFewDataBytes,       "bad length"                   },
    {Status::SetToNearest,          "set to nearest possible value"},
    {Status::VersionNotSupported,   "version not supported"        },
    {Status::AllSessionsInUse,      "all available sessions in use"},
    {Status::SessionNotOpen,        "session not open"             },
    {Status::Busy,                  "busy"                         },
    {Status::MessageNotImplemented, "message not implemented"      },
};

// Indexed by the MessageId value, so the order must match the enum, from 0 for session initiate to
// 5 for read audit log.
constexpr const char* kMessageIdNames[] = {"session initiate",  "session close", "keep-alive",
                                           "token-passing PDU", "direct PDU",    "read audit log"};

} // namespace

// Searches the table in order. A known value gives its text with the number, such as "busy (32)".
// An unknown value gives only the number, such as "status 99".
std::string describe(Status status) {
    const auto* row = std::find_if(std::begin(kStatusNames), std::end(kStatusNames),
                                   [&](const StatusName& n) { return n.status == status; });
    const std::string number = std::to_string(static_cast<int>(status));
    return row == std::end(kStatusNames) ? "status " + number
                                         : std::string(row->text) + " (" + number + ")";
}

std::string describe(MessageId id) {
    const auto n = static_cast<std::size_t>(id);
    // Any id past the table, such as 7, becomes "message id 7" instead of indexing out of range.
    return n < std::size(kMessageIdNames) ? kMessageIdNames[n] : "message id " + std::to_string(n);
}

// Sequence and byte count go high byte first. A sequence of 0x1234 becomes 0x12 at offset 4 and
// 0x34 at offset 5.
std::array<std::uint8_t, kHeaderSize> encodeHeader(const Header& h) {
    return {h.version,
            static_cast<std::uint8_t>(h.type),
            static_cast<std::uint8_t>(h.id),
            h.status,
            static_cast<std::uint8_t>(h.sequence >> 8),
            static_cast<std::uint8_t>(h.sequence & 0xFF),
            static_cast<std::uint8_t>(h.byteCount >> 8),
            static_cast<std::uint8_t>(h.byteCount & 0xFF)};
}

Header decodeHeader(std::span<const std::uint8_t, kHeaderSize> b) {
    Header h;
    h.version = b[0];
    // The type and id bytes are cast even when they match no enumerator. Checking them is left to
    // the caller.
    h.type = static_cast<MessageType>(b[1]);
    h.id = static_cast<MessageId>(b[2]);
    h.status = b[3];
    h.sequence = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
    h.byteCount = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
    return h;
}

std::vector<std::uint8_t> message(Header header, std::span<const std::uint8_t> body) {
    // Overwrites any byte count the caller set. A 3-byte body gives 11.
    header.byteCount = static_cast<std::uint16_t>(kHeaderSize + body.size());
    const auto head = encodeHeader(header);
    std::vector<std::uint8_t> out(kHeaderSize + body.size());
    std::copy(head.begin(), head.end(), out.begin());
    std::copy(body.begin(), body.end(), out.begin() + kHeaderSize);
    return out;
}

// The host type comes first, then the timer high byte first. Host type 1 with 60000 ms (0xEA60)
// encodes as 01 00 00 EA 60.
std::array<std::uint8_t, kSessionBodySize> encodeSession(const SessionParameters& p) {
    return {p.hostType, static_cast<std::uint8_t>(p.inactivityMs >> 24),
            static_cast<std::uint8_t>(p.inactivityMs >> 16),
            static_cast<std::uint8_t>(p.inactivityMs >> 8),
            static_cast<std::uint8_t>(p.inactivityMs)};
}

SessionParameters decodeSession(std::span<const std::uint8_t, kSessionBodySize> b) {
    return {b[0], (std::uint32_t{b[1]} << 24) | (std::uint32_t{b[2]} << 16) |
                      (std::uint32_t{b[3]} << 8) | std::uint32_t{b[4]}};
}

std::vector<std::uint8_t> encodeDirect(const DirectPdu& pdu) {
    std::vector<std::uint8_t> out{pdu.deviceStatus, pdu.extendedStatus};
    for (const auto& c : pdu.commands) {
        // Each command's count is a single byte. More than 255 data bytes could not be written
        // without the count wrapping, so this throws instead.
        if (c.data.size() > 255) {
            throw std::length_error("direct PDU: command " + std::to_string(c.command) +
                                    " has more than 255 data bytes");
        }
        out.push_back(static_cast<std::uint8_t>(c.command >> 8));
        out.push_back(static_cast<std::uint8_t>(c.command & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c.data.size()));
        out.insert(out.end(), c.data.begin(), c.data.end());
    }
    return out;
}

std::optional<DirectPdu> decodeDirect(std::span<const std::uint8_t> body) {
    // A body needs two status bytes plus at least one three-byte command header. A body holding
    // only status bytes is refused.
    if (body.size() < 2 + 3) {
        return std::nullopt;
    }
    DirectPdu pdu;
    pdu.deviceStatus = body[0];
    pdu.extendedStatus = body[1];
    std::size_t at = 2;
    while (at < body.size()) {
        // Fewer than three bytes left cannot hold a command number and its count.
        if (body.size() - at < 3) {
            return std::nullopt;
        }
        DirectCommand c;
        c.command = static_cast<std::uint16_t>(body[at] << 8 | body[at + 1]);
        const std::size_t n = body[at + 2];
        at += 3;
        // at never passes the body size here, so the subtraction cannot wrap. A count of 4 with 3
        // bytes left fails instead of reading past the end.
        if (body.size() - at < n) {
            return std::nullopt;
        }
        c.data.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
                      body.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        pdu.commands.push_back(std::move(c));
    }
    return pdu;
}

} // namespace hartlink::hartip
