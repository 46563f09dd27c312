/*
 * Keeps a bounded, mutex-guarded list of session records keyed by a running number, and turns a
 * slice of it into the big-endian Read Audit Log answer body and back. A server calls open when a
 * session starts and passes the returned key to request, response and close. The key is looked up
 * linearly. A call for a session already pushed out of the list changes only the shared
 * configuration change count. restore puts records from an earlier run ahead of the current ones.
 * encode and decode agree on the header and record layout sized in the header file.
 */
#include "link/audit_log.h"

#include <algorithm>
#include <chrono>

namespace hartlink {
namespace {

// Writes the low `bytes` bytes of value, most significant first; higher bytes are dropped.
// Example: value 0x1234 with bytes 2 appends 0x12 then 0x34.
void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A time as seconds and microseconds since 1970, four bytes each.
void putTime(std::vector<std::uint8_t>& out, std::int64_t micros) {
    // Negative times are written as zero. Example: 1500000 microseconds becomes seconds 1 and
    // microseconds 500000.
    const auto m = static_cast<std::uint64_t>(std::max<std::int64_t>(micros, 0));
    put(out, m / 1000000, 4);
    put(out, m % 1000000, 4);
}

// Reads big-endian fields in order from `at` onward, advancing it; decode checks the body's length
// before any reading starts.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::uint64_t take(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            v = v << 8 | bytes[at++];
        }
        return v;
    }
    // Undoes putTime: seconds 1 and micros 500000 give 1500000.
    std::int64_t time() {
        const auto seconds = take(4);
        const auto micros = take(4);
        return static_cast<std::int64_t>(seconds * 1000000 + micros);
    }
};

} // namespace

std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The power-up time reported in every encoded header is taken here, once per log.
AuditLog::AuditLog(std::size_t capacity) : capacity_(capacity), powerUp_(nowMicros()) {}

// Returns nullptr when the key was never issued or its entry has been pushed out by capacity;
// callers then change nothing for that session.
AuditLog::Entry* AuditLog::find(std::uint64_t key) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.key == key; });
    return it == entries_.end() ? nullptr : &*it;
}

std::uint64_t AuditLog::open(SessionRecord start) {
    const std::lock_guard lock(mutex_);
    // Start and end change counts both begin at the current count, so a session with no
    // configuration writes shows equal values.
    start.connectMicros = nowMicros();
    start.startChanges = changes_;
    start.endChanges = changes_;
    entries_.push_back({nextKey_, start});
    // Drops the oldest sessions, open or closed, until at most capacity remain; with capacity 3
    // and a fourth session opened, calls for the first one's key find nothing.
    while (entries_.size() > capacity_) {
        entries_.pop_front();
    }
    // Keys start at 1 and only grow, here and in restore, so no two entries share a key.
    return nextKey_++;
}

void AuditLog::request(std::uint64_t key, bool changesConfiguration) {
    const std::lock_guard lock(mutex_);
    // The server-wide count grows even when the key is unknown, so later sessions' start counts
    // still include the write.
    if (changesConfiguration) {
        ++changes_;
    }
    if (auto* e = find(key)) {
        ++e->record.requests;
        // endChanges is refreshed at each request and again at close, so it also takes in writes
        // made by other sessions in the meantime.
        e->record.endChanges = changes_;
        if (changesConfiguration) {
            e->record.status |= session_status::kWritesOccurred;
        }
    }
}

void AuditLog::response(std::uint64_t key) {
    const std::lock_guard lock(mutex_);
    if (auto* e = find(key)) {
        ++e->record.responses;
    }
}

void AuditLog::close(std::uint64_t key, std::uint16_t status) {
    const std::lock_guard lock(mutex_);
    // Only the first close takes effect: a session already closed keeps its disconnect time,
    // status bits and end count.
    if (auto* e = find(key); e != nullptr && e->record.disconnectMicros == 0) {
        e->record.disconnectMicros = nowMicros();
        e->record.status |= status;
        e->record.endChanges = changes_;
    }
}

// Sessions already closed are left untouched; each one still open gets its own nowMicros reading
// and the given status bits.
void AuditLog::closeAll(std::uint16_t status) {
    const std::lock_guard lock(mutex_);
    for (auto& e : entries_) {
        if (e.record.disconnectMicros == 0) {
            e.record.disconnectMicros = nowMicros();
            e.record.status |= status;
            e.record.endChanges = changes_;
        }
    }
}

// Copies under the lock so the caller can read the result while sessions keep changing.
std::vector<SessionRecord> AuditLog::records() const {
    const std::lock_guard lock(mutex_);
    std::vector<SessionRecord> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) {
        out.push_back(e.record);
    }
    return out;
}

void AuditLog::restore(std::vector<SessionRecord> records, std::uint16_t changes) {
    const std::lock_guard lock(mutex_);
    // Records from the earlier run come first, in their given order, and then the current entries,
    // so index 0 stays the oldest. Each restored record gets a fresh key. When the total exceeds
    // capacity, the oldest restored ones are dropped first.
    std::deque<Entry> restored;
    for (auto& r : records) {
        if (r.disconnectMicros == 0) {
            r.status |= session_status::kAborted; // the server stopped without closing it
        }
        restored.push_back({nextKey_++, r});
    }
    for (auto& e : entries_) {
        restored.push_back(e);
    }
    while (restored.size() > capacity_) {
        restored.pop_front();
    }
    entries_ = std::move(restored);
    // The saved change count replaces the current one; changes counted earlier in this run are not
    // added to it.
    changes_ = changes;
}

std::uint16_t AuditLog::configurationChanges() const {
    const std::lock_guard lock(mutex_);
    return changes_;
}

void AuditLog::securityChanged() {
    const std::lock_guard lock(mutex_);
    lastSecurityChange_ = nowMicros();
}

std::vector<std::uint8_t> AuditLog::encode(std::uint8_t start, std::uint8_t count,
                                           std::size_t room) const {
    const std::lock_guard lock(mutex_);
    // This is how many whole records fit after the 22-byte header. Room 200 gives (200 - 22) / 58
    // = 3. Room under 22 gives 0, and the header is still written.
    const std::size_t fit =
        room < kAuditHeaderSize ? 0 : (room - kAuditHeaderSize) / kSessionRecordSize;
    // start counts from the oldest entry; a start at or past the end yields a header with zero
    // records.
    const std::size_t available = start < entries_.size() ? entries_.size() - start : 0;
    // Example: count 10, fit 3, start 5 with 6 entries gives 1 record, an 80-byte body.
    const std::size_t n = std::min({static_cast<std::size_t>(count), fit, available});
    std::vector<std::uint8_t> out;
    out.reserve(kAuditHeaderSize + n * kSessionRecordSize);
    // The header echoes start and the count actually sent; decode reads that count back to know
    // how many records follow.
    out.push_back(start);
    out.push_back(static_cast<std::uint8_t>(n));
    putTime(out, powerUp_);
    putTime(out, lastSecurityChange_);
    put(out, 0, 2); // server status: nothing to report
    // The record size goes on the wire so a reader can step over trailing fields it does not know.
    put(out, kSessionRecordSize, 2);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& r = entries_[start + i].record;
        out.insert(out.end(), r.ipv4.begin(), r.ipv4.end());
        out.insert(out.end(), r.ipv6.begin(), r.ipv6.end());
        put(out, r.clientPort, 2);
        put(out, r.serverPort, 2);
        putTime(out, r.connectMicros);
        putTime(out, r.disconnectMicros);
        put(out, r.status, 2);
        put(out, r.startChanges, 2);
        put(out, r.endChanges, 2);
        put(out, r.publishes, 4);
        put(out, r.requests, 4);
        put(out, r.responses, 4);
    }
    return out;
}

std::optional<AuditLogPage> AuditLog::decode(std::span<const std::uint8_t> body) {
    if (body.size() < kAuditHeaderSize) {
        return std::nullopt;
    }
    Reader in{body};
    AuditLogPage page;
    page.start = static_cast<std::uint8_t>(in.take(1));
    const auto n = in.take(1);
    page.powerUpMicros = in.time();
    page.lastSecurityChangeMicros = in.time();
    page.serverStatus = static_cast<std::uint16_t>(in.take(2));
    const auto size = in.take(2);
    // Records may be longer than this build's layout but not shorter, and the body must hold
    // exactly n of them. For example, n 2 with size 60 needs 22 + 120 = 142 bytes. This check
    // keeps every read below inside the body.
    if (size < kSessionRecordSize || body.size() != kAuditHeaderSize + n * size) {
        return std::nullopt;
    }
    for (std::uint64_t i = 0; i < n; ++i) {
        // Each record starts a whole multiple of size after the header, however many of its bytes
        // are read.
        const std::size_t begin = in.at;
        SessionRecord r;
        std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(in.at), 4, r.ipv4.begin());
        in.at += 4;
        std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(in.at), 16, r.ipv6.begin());
        in.at += 16;
        r.clientPort = static_cast<std::uint16_t>(in.take(2));
        r.serverPort = static_cast<std::uint16_t>(in.take(2));
        r.connectMicros = in.time();
        r.disconnectMicros = in.time();
        r.status = static_cast<std::uint16_t>(in.take(2));
        r.startChanges = static_cast<std::uint16_t>(in.take(2));
        r.endChanges = static_cast<std::uint16_t>(in.take(2));
        r.publishes = static_cast<std::uint32_t>(in.take(4));
        r.requests = static_cast<std::uint32_t>(in.take(4));
        r.responses = static_cast<std::uint32_t>(in.take(4));
        in.at = begin + size; // a newer server may send longer records
        page.records.push_back(r);
    }
    return page;
}

} // namespace hartlink
