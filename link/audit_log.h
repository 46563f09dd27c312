// The server's record of HART-IP sessions, as Read Audit Log (message id 5) reports it: per
// session the client's address and port, the server's port, connect and disconnect times, how
// it ended, the server's configuration change count at its start and end, and counts of
// published, request and response messages. Holds the most recent sessions only; the tool keeps
// them across restarts (simulate --state).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace hartlink {

// Session status bits of a record.
namespace session_status {
inline constexpr std::uint16_t kWritesOccurred = 0x01; // a request changed the configuration
inline constexpr std::uint16_t kBadInitiate = 0x02;    // session initiate refused
inline constexpr std::uint16_t kAborted = 0x04;        // connection lost, server stopped
inline constexpr std::uint16_t kTimedOut = 0x08;       // the inactivity timer ended it
inline constexpr std::uint16_t kInsecure = 0x10;       // a version 1 session, in plain text
} // namespace session_status

struct SessionRecord {
    std::array<std::uint8_t, 4> ipv4{};  // zero for an IPv6 client
    std::array<std::uint8_t, 16> ipv6{}; // zero for an IPv4 client
    std::uint16_t clientPort = 0;
    std::uint16_t serverPort = 0;
    std::int64_t connectMicros = 0;    // since 1970-01-01 UTC
    std::int64_t disconnectMicros = 0; // 0 while the session is open
    std::uint16_t status = 0;
    std::uint16_t startChanges = 0; // configuration changes the server counted before it
    std::uint16_t endChanges = 0;   // ... and at its end (or now, while open)
    std::uint32_t publishes = 0;
    std::uint32_t requests = 0;
    std::uint32_t responses = 0;

    bool operator==(const SessionRecord&) const = default;
};

inline constexpr std::size_t kSessionRecordSize = 4 + 16 + 2 + 2 + 8 + 8 + 2 + 2 + 2 + 4 + 4 + 4;
// Start record, record count, power-up time, last security change, server status, record size.
inline constexpr std::size_t kAuditHeaderSize = 1 + 1 + 8 + 8 + 2 + 2;

// A Read Audit Log answer as a client reads it.
struct AuditLogPage {
    std::uint8_t start = 0;
    std::int64_t powerUpMicros = 0;
    std::int64_t lastSecurityChangeMicros = 0;
    std::uint16_t serverStatus = 0;
    std::vector<SessionRecord> records;
};

std::int64_t nowMicros();

class AuditLog {
  public:
    explicit AuditLog(std::size_t capacity = 128);

    // A session that opened; returns its key for the calls below.
    std::uint64_t open(SessionRecord start);
    void request(std::uint64_t key, bool changesConfiguration);
    void response(std::uint64_t key);
    // Ends it, adding `status` bits (aborted, timed out).
    void close(std::uint64_t key, std::uint16_t status);
    // Ends every open session (the server stops).
    void closeAll(std::uint16_t status);

    // Oldest first, at most `capacity`.
    [[nodiscard]] std::vector<SessionRecord> records() const;
    // Records from an earlier run: sessions still open then are marked aborted.
    void restore(std::vector<SessionRecord> records, std::uint16_t changes);
    [[nodiscard]] std::uint16_t configurationChanges() const;
    // A key file was loaded, a security setting changed.
    void securityChanged();

    // The answer's body for records `start`, `start`+1, ... (oldest is 0), as many as asked and
    // as fit in `room` bytes.
    [[nodiscard]] std::vector<std::uint8_t> encode(std::uint8_t start, std::uint8_t count,
                                                   std::size_t room) const;
    // std::nullopt when the body's lengths do not add up.
    static std::optional<AuditLogPage> decode(std::span<const std::uint8_t> body);

  private:
    struct Entry {
        std::uint64_t key;
        SessionRecord record;
    };
    Entry* find(std::uint64_t key);

    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::deque<Entry> entries_;
    std::uint64_t nextKey_ = 1;
    std::uint16_t changes_ = 0;
    std::int64_t powerUp_;
    std::int64_t lastSecurityChange_ = 0;
};

} // namespace hartlink
