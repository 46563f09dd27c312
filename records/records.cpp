#include "records/records.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace records {
namespace {

// Each migration is a list of statements; "{id}" stands for the dialect's generated key.
struct Migration {
    int version;
    std::vector<std::string_view> statements;
};

const Migration kMigrations[] = {
    {1,
     {
         R"(CREATE TABLE devices (id {id}, manufacturer INTEGER NOT NULL,
              device_type INTEGER NOT NULL, device_revision INTEGER NOT NULL,
              device_id BIGINT NOT NULL, tag TEXT NOT NULL, url TEXT NOT NULL,
              first_seen TEXT NOT NULL, last_seen TEXT NOT NULL,
              UNIQUE (manufacturer, device_type, device_id)))",
         R"(CREATE TABLE versions (id {id}, device BIGINT NOT NULL REFERENCES devices(id),
              time TEXT NOT NULL, kind TEXT NOT NULL, who TEXT NOT NULL, data TEXT NOT NULL,
              value_count INTEGER NOT NULL, not_read INTEGER NOT NULL))",
         R"(CREATE INDEX versions_by_device ON versions (device, id))",
         R"(CREATE TABLE changes (id {id}, operation BIGINT, time TEXT NOT NULL,
              who TEXT NOT NULL, device BIGINT NOT NULL REFERENCES devices(id),
              kind TEXT NOT NULL, variable TEXT NOT NULL, before_value TEXT, after_value TEXT,
              command INTEGER, response INTEGER, status TEXT NOT NULL, detail TEXT NOT NULL,
              finished TEXT NOT NULL))",
         R"(CREATE INDEX changes_by_device ON changes (device, id))",
         R"(CREATE INDEX changes_by_time ON changes (time))",
     }},
};

std::string withKey(std::string_view sql, Dialect dialect) {
    std::string out(sql);
    const std::string key =
        dialect == Dialect::Sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY";
    for (auto at = out.find("{id}"); at != std::string::npos; at = out.find("{id}")) {
        out.replace(at, 4, key);
    }
    return out;
}

std::string text(const std::optional<std::string>& v) {
    return v.value_or(std::string());
}

std::int64_t integer(const std::optional<std::string>& v) {
    return v ? std::stoll(*v) : 0;
}

std::optional<int> maybeInt(const std::optional<std::string>& v) {
    if (!v) {
        return std::nullopt;
    }
    return static_cast<int>(std::stol(*v));
}

Param number(std::int64_t n) {
    return std::to_string(n);
}

Param maybeNumber(std::optional<int> n) {
    return n ? Param(std::to_string(*n)) : std::nullopt;
}

constexpr std::string_view kDeviceColumns =
    "id, manufacturer, device_type, device_revision, device_id, tag, url, first_seen, last_seen";

Device deviceOf(const Row& r) {
    Device d;
    d.id = integer(r[0]);
    d.identity.manufacturer = static_cast<std::int32_t>(integer(r[1]));
    d.identity.deviceType = static_cast<std::int32_t>(integer(r[2]));
    d.identity.deviceRevision = static_cast<std::int32_t>(integer(r[3]));
    d.identity.deviceId = static_cast<std::uint32_t>(integer(r[4]));
    d.identity.tag = text(r[5]);
    d.identity.url = text(r[6]);
    d.firstSeen = text(r[7]);
    d.lastSeen = text(r[8]);
    return d;
}

constexpr std::string_view kVersionColumns =
    "id, device, time, kind, who, data, value_count, not_read";

Version versionOf(const Row& r) {
    Version v;
    v.id = integer(r[0]);
    v.device = integer(r[1]);
    v.time = text(r[2]);
    v.kind = text(r[3]);
    v.user = text(r[4]);
    v.data = text(r[5]);
    v.values = static_cast<int>(integer(r[6]));
    v.notRead = static_cast<int>(integer(r[7]));
    return v;
}

constexpr std::string_view kChangeColumns =
    "id, operation, time, who, device, kind, variable, before_value, after_value, command, "
    "response, status, detail, finished";

Change changeOf(const Row& r) {
    Change c;
    c.id = integer(r[0]);
    if (r[1]) {
        c.operation = integer(r[1]);
    }
    c.time = text(r[2]);
    c.user = text(r[3]);
    c.device = integer(r[4]);
    c.kind = text(r[5]);
    c.variable = text(r[6]);
    c.before = r[7];
    c.after = r[8];
    c.command = maybeInt(r[9]);
    c.response = maybeInt(r[10]);
    c.status = text(r[11]);
    c.detail = text(r[12]);
    c.finished = text(r[13]);
    return c;
}

} // namespace

std::string now() {
    using namespace std::chrono;
    const auto t = system_clock::now();
    const auto seconds = system_clock::to_time_t(t);
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 96> out{};
    std::snprintf(out.data(), out.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms));
    return out.data();
}

Records::Records(const std::string& url) : Records(openDatabase(url)) {}

Records::Records(std::unique_ptr<Database> database) : db_(std::move(database)) {
    migrate();
}

int Records::schemaVersion() {
    const auto rows = db_->run("SELECT MAX(version) FROM schema_version");
    return rows.empty() || !rows[0][0] ? 0 : static_cast<int>(integer(rows[0][0]));
}

void Records::migrate() {
    db_->run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    db_->transaction([&] {
        if (db_->dialect() == Dialect::Postgres) {
            // Two servers opening new records at once: one migrates, the other waits.
            db_->run("LOCK TABLE schema_version IN EXCLUSIVE MODE");
        }
        const int found = schemaVersion();
        if (found > kSchemaVersion) {
            throw RecordsError("the records have schema version " + std::to_string(found) +
                               ", newer than this tessaro-dd knows (" +
                               std::to_string(kSchemaVersion) + "); they were left unchanged");
        }
        for (const auto& m : kMigrations) {
            if (m.version <= found) {
                continue;
            }
            for (const auto statement : m.statements) {
                db_->run(withKey(statement, db_->dialect()));
            }
            db_->run("INSERT INTO schema_version (version) VALUES ($1)", {number(m.version)});
        }
    });
}

std::int64_t Records::seen(const DeviceSeen& d) {
    const std::string at = now();
    const auto rows = db_->run(
        "INSERT INTO devices (manufacturer, device_type, device_revision, device_id, tag, url, "
        "first_seen, last_seen) VALUES ($1, $2, $3, $4, $5, $6, $7, $7) "
        "ON CONFLICT (manufacturer, device_type, device_id) DO UPDATE SET "
        "device_revision = excluded.device_revision, "
        "tag = CASE WHEN excluded.tag = '' THEN devices.tag ELSE excluded.tag END, "
        "url = excluded.url, last_seen = excluded.last_seen RETURNING id",
        {number(d.manufacturer), number(d.deviceType), number(d.deviceRevision), number(d.deviceId),
         d.tag, d.url, at});
    return integer(rows.at(0).at(0));
}

std::vector<Device> Records::devices() {
    std::vector<Device> out;
    for (const auto& r :
         db_->run("SELECT " + std::string(kDeviceColumns) + " FROM devices ORDER BY id")) {
        out.push_back(deviceOf(r));
    }
    return out;
}

std::optional<Device> Records::device(std::int64_t id) {
    const auto rows = db_->run(
        "SELECT " + std::string(kDeviceColumns) + " FROM devices WHERE id = $1", {number(id)});
    if (rows.empty()) {
        return std::nullopt;
    }
    return deviceOf(rows[0]);
}

std::optional<Device> Records::findDevice(const std::string& idOrTag) {
    std::optional<std::int64_t> id;
    try {
        std::size_t used = 0;
        const long long n = std::stoll(idOrTag, &used, 16);
        if (used == idOrTag.size() && n >= 0) {
            id = n;
        }
    } catch (const std::exception&) {
        // not a number: a tag
    }
    const auto rows =
        db_->run("SELECT " + std::string(kDeviceColumns) +
                     " FROM devices WHERE device_id = CAST($1 AS BIGINT) OR tag = $2 ORDER BY "
                     "last_seen DESC",
                 {id ? number(*id) : Param("-1"), idOrTag});
    if (rows.empty()) {
        return std::nullopt;
    }
    return deviceOf(rows[0]);
}

std::int64_t Records::addVersion(const Version& v) {
    const auto rows = db_->run(
        "INSERT INTO versions (device, time, kind, who, data, value_count, not_read) VALUES "
        "($1, $2, $3, $4, $5, $6, $7) RETURNING id",
        {number(v.device), v.time.empty() ? now() : v.time, v.kind, v.user, v.data,
         number(v.values), number(v.notRead)});
    return integer(rows.at(0).at(0));
}

std::vector<Version> Records::versions(std::int64_t device) {
    std::vector<Version> out;
    for (const auto& r : db_->run("SELECT " + std::string(kVersionColumns) +
                                      " FROM versions WHERE device = $1 ORDER BY id",
                                  {number(device)})) {
        out.push_back(versionOf(r));
    }
    return out;
}

std::optional<Version> Records::version(std::int64_t id) {
    const auto rows = db_->run(
        "SELECT " + std::string(kVersionColumns) + " FROM versions WHERE id = $1", {number(id)});
    if (rows.empty()) {
        return std::nullopt;
    }
    return versionOf(rows[0]);
}

std::int64_t Records::begin(const Change& c) {
    const auto rows = db_->run(
        "INSERT INTO changes (operation, time, who, device, kind, variable, before_value, "
        "after_value, command, response, status, detail, finished) VALUES "
        "($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, '') RETURNING id",
        {c.operation ? number(*c.operation) : std::nullopt, c.time.empty() ? now() : c.time, c.user,
         number(c.device), c.kind, c.variable, c.before, c.after, maybeNumber(c.command),
         maybeNumber(c.response), c.status, c.detail});
    return integer(rows.at(0).at(0));
}

void Records::finish(std::int64_t id, const std::string& status,
                     const std::optional<std::string>& after, std::optional<int> response,
                     const std::string& detail) {
    db_->run("UPDATE changes SET status = $1, after_value = COALESCE($2, after_value), "
             "response = COALESCE(CAST($3 AS INTEGER), response), "
             "detail = CASE WHEN $4 = '' THEN detail ELSE $4 END, finished = $5 WHERE id = $6",
             {status, after, maybeNumber(response), detail, now(), number(id)});
}

std::vector<Change> Records::history(const HistoryFilter& f) {
    std::string sql = "SELECT " + std::string(kChangeColumns) + " FROM changes WHERE 1 = 1";
    std::vector<Param> params;
    if (f.device) {
        params.push_back(number(*f.device));
        sql += " AND device = $" + std::to_string(params.size());
    }
    if (f.since) {
        params.push_back(*f.since);
        sql += " AND time >= $" + std::to_string(params.size());
    }
    if (f.user) {
        params.push_back(*f.user);
        sql += " AND who = $" + std::to_string(params.size());
    }
    sql += " ORDER BY id";
    std::vector<Change> out;
    for (const auto& r : db_->run(sql, params)) {
        out.push_back(changeOf(r));
    }
    return out;
}

} // namespace records
