// The device records: every device seen, every configuration uploaded or downloaded as a version,
// and an audit trail of every change made to a device. One schema for SQLite and PostgreSQL,
// brought up to date when the records are opened.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/database.h"

namespace records {

// The schema version this program writes; records of a newer version are refused unchanged.
inline constexpr int kSchemaVersion = 1;

struct DeviceSeen {
    std::int32_t manufacturer = 0;
    std::int32_t deviceType = 0;
    std::int32_t deviceRevision = 0;
    std::uint32_t deviceId = 0;
    std::string tag;
    std::string url; // as it may be shown
};

struct Device {
    std::int64_t id = 0;
    DeviceSeen identity;
    std::string firstSeen, lastSeen;
};

struct Version {
    std::int64_t id = 0;
    std::int64_t device = 0;
    std::string time, kind, user;
    std::string data; // the data-set document
    int values = 0, notRead = 0;
};

// One change to a device. A write, a method run and a download are recorded before they are
// made (status "pending" or "started") and finished with what the device answered.
struct Change {
    std::int64_t id = 0;
    std::optional<std::int64_t> operation; // the download or method run it belongs to
    std::string time, user;
    std::int64_t device = 0;
    std::string kind; // "write", "method", "download"
    std::string variable;
    std::optional<std::string> before, after;
    std::optional<int> command, response;
    std::string status; // pending, done, failed; started, complete, stopped for operations
    std::string detail;
    std::string finished;
};

struct HistoryFilter {
    std::optional<std::int64_t> device;
    std::optional<std::string> since; // ISO 8601, compared as text
    std::optional<std::string> user;
};

class Records {
  public:
    // Opens the records at `url` and applies the migrations this program knows. Throws
    // RecordsError (also for records of a newer schema, which are left as they are).
    explicit Records(const std::string& url);
    explicit Records(std::unique_ptr<Database> database);

    [[nodiscard]] Dialect dialect() const { return db_->dialect(); }
    [[nodiscard]] int schemaVersion();

    // Records that a device was talked to: inserted the first time, its tag, URL and last-seen
    // time updated after. Returns its record id.
    std::int64_t seen(const DeviceSeen& device);
    std::vector<Device> devices();
    std::optional<Device> device(std::int64_t id);
    // The device by its HART device id (hexadecimal or decimal text) or its tag.
    std::optional<Device> findDevice(const std::string& idOrTag);

    std::int64_t addVersion(const Version& version);
    std::vector<Version> versions(std::int64_t device);
    std::optional<Version> version(std::int64_t id);

    // Records a change before it is made; returns its id.
    std::int64_t begin(const Change& change);
    // Records how it ended.
    void finish(std::int64_t id, const std::string& status, const std::optional<std::string>& after,
                std::optional<int> response, const std::string& detail = {});
    std::vector<Change> history(const HistoryFilter& filter);

  private:
    void migrate();
    std::unique_ptr<Database> db_;
};

// Now as ISO 8601 in UTC with milliseconds: "2026-12-15T00:40:00.123Z" (sorts as text).
std::string now();

} // namespace records
