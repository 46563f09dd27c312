/*
 * Records what the command line does to devices. Trail opens the records database from a URL on
 * first use, registers devices as seen and names the acting user. versionOf turns a data set into
 * a version row. recordedDownload wraps substitute::download so that the operation, each write
 * before it is sent, each device answer and the final version are recorded in that order.
 */
#include "trail.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include <map>
#include <nlohmann/json.hpp>

#include "dataset_json.h"
#include "describe.h"
#include "session.h"

namespace tool {

// An XDG_DATA_HOME that is set but empty is ignored. Without HOME the path is relative to the
// working directory: "sqlite:./.local/share/tessaro-dd/records.sqlite".
std::string defaultRecordsUrl() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        return std::string("sqlite:") + data + "/tessaro-dd/records.sqlite";
    }
    const char* home = std::getenv("HOME");
    return std::string("sqlite:") + (home != nullptr ? home : ".") +
           "/.local/share/tessaro-dd/records.sqlite";
}

Trail::Trail(std::string url, bool off)
    : url_(url.empty() ? defaultRecordsUrl() : std::move(url)), off_(off) {}

// Opening on first call means a run that records nothing never opens the database.
records::Records& Trail::records() {
    if (!records_) {
        records_ = std::make_unique<records::Records>(url_);
    }
    return *records_;
}

std::string Trail::shownUrl() const {
    return records::redacted(url_);
}

std::optional<std::int64_t> Trail::seen(substitute::LiveLink& link, const std::string& deviceUrl,
                                        const std::u16string& tag) {
    // With records off, the identity is not asked for and the database is never opened.
    if (off_) {
        return std::nullopt;
    }
    const auto& id = link.identity();
    records::DeviceSeen d;
    d.manufacturer = id.manufacturer;
    d.deviceType = id.deviceType;
    d.deviceRevision = id.deviceRevision;
    d.deviceId = id.deviceId;
    d.tag = utf8(tag);
    // The device URL is stored in the same redacted form that shownUrl gives.
    d.url = records::redacted(deviceUrl);
    return records().seen(d);
}

// The password entry of the effective uid comes first, then $USER, then a text such as "uid 1000".
std::string Trail::user() {
    if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) {
        return pw->pw_name;
    }
    const char* name = std::getenv("USER");
    return name != nullptr ? name : "uid " + std::to_string(geteuid());
}

std::string trailValue(const host::Variant& v) {
    // Invalid UTF-8 is replaced instead of making dump throw.
    return valueJson(v).dump(-1, ' ', false, kReplaceInvalid);
}

records::Version versionOf(std::int64_t device, const std::string& kind,
                           const substitute::DataSet& data) {
    records::Version v;
    v.device = device;
    v.kind = kind;
    v.user = Trail::user();
    v.data = dataSetDocument(data).dump();
    // Counts only values that were read: 10 values with 3 unread give values 7 and notRead 3.
    v.notRead = static_cast<int>(data.notRead().size());
    v.values = static_cast<int>(data.values.size()) - v.notRead;
    return v;
}

substitute::DownloadReport recordedDownload(substitute::Host& host, const substitute::DataSet& data,
                                            substitute::DownloadOptions how, Trail& trail,
                                            std::int64_t device, const std::string& source) {
    auto& r = trail.records();
    // The values before, as last read: the device's latest version in the records.
    std::map<std::string, std::string> before;
    // The before values come from the latest version's "values" object. Entries with a null or
    // missing value are skipped, and each is dumped as JSON so it reads like trailValue's output.
    if (const auto versions = r.versions(device); !versions.empty()) {
        const auto doc = nlohmann::json::parse(versions.back().data, nullptr, false);
        if (doc.is_object() && doc.contains("values") && doc["values"].is_object()) {
            for (const auto& [name, entry] : doc["values"].items()) {
                if (entry.is_object() && entry.contains("value") && !entry["value"].is_null()) {
                    before[name] = entry["value"].dump();
                }
            }
        }
    }
    records::Change op;
    op.user = Trail::user();
    op.device = device;
    op.kind = "download";
    op.variable = source;
    op.status = "started";
    const std::int64_t operation = r.begin(op);
    std::map<std::u16string, std::int64_t> changes;
    // Each write opens a pending change before it is sent, stored by variable name. afterWrite
    // finishes it with the device's response code and throws via at() if no beforeWrite recorded
    // that name.
    how.beforeWrite = [&](const substitute::DataValue& v, std::int16_t command) {
        records::Change c;
        c.operation = operation;
        c.user = op.user;
        c.device = device;
        c.kind = "write";
        c.variable = utf8(v.name);
        if (const auto it = before.find(c.variable); it != before.end()) {
            c.before = it->second;
        }
        c.after = trailValue(v.value);
        c.command = command;
        c.status = "pending";
        changes[v.name] = r.begin(c);
    };
    how.afterWrite = [&](const substitute::DataValue& v, const substitute::Exchange& x,
                         bool taken) {
        r.finish(changes.at(v.name), taken ? "done" : "failed", std::nullopt, x.responseCode);
    };
    substitute::DownloadReport report;
    try {
        report = substitute::download(host, data, how);
    } catch (const substitute::DataSetRefused& e) {
        r.finish(operation, "refused", std::nullopt, std::nullopt, e.what());
        throw;
    }
    // The writes are made and recorded one by one; what is left is the operation's end.
    try {
        // Marked "stopped" when report.aborted is not empty. The note reads e.g. "5 written, 1
        // refused, 0 skipped: " followed by the reason.
        r.finish(operation, report.aborted.empty() ? "complete" : "stopped", std::nullopt,
                 std::nullopt,
                 std::to_string(report.written.size()) + " written, " +
                     std::to_string(report.refusals.size()) + " refused, " +
                     std::to_string(report.skipped.size()) + " skipped" +
                     (report.aborted.empty() ? "" : ": " + utf8(report.aborted)));
        r.addVersion(versionOf(device, "download", data));
    } catch (const records::RecordsError& e) {
        throw std::runtime_error(
            "the download was made and each write recorded, but not its end: " +
            std::string(e.what()));
    }
    return report;
}

} // namespace tool
