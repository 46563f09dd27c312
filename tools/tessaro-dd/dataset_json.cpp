/*
 * Converts between substitute data sets and the JSON document laid out in dataset_json.h, and also
 * writes a download report as JSON. Writing builds the two identity objects with identityJson and
 * each value with valueJson, and spells each origin from the kOrigins table. Reading goes through
 * readIdentity, field and readOrigin, which turn a missing or mistyped member into a UsageError
 * that names it. readDataSet also uses the host's value cache to type each value, so it must be
 * given the host whose definitions the document's variable names belong to. It puts that cache
 * back however it ends.
 */
#include "dataset_json.h"

#include "component/identity.h"
#include "session.h"

namespace tool {

namespace {

// Written into every document, and readDataSet requires exactly this text. A document whose
// "format" differs is refused as not a data set.
constexpr const char* kFormat = "tessaro-dd data set";
// readDataSet accepts only this number. A document with another version, or with none, is refused
// with the number it carries.
constexpr int kVersion = 2;

using substitute::Origin;

// clang-format off
constexpr std::pair<Origin, const char*> kOrigins[] = {
    {Origin::Device,  "device"},
    {Origin::Edited,  "edited"},
    {Origin::NotRead, "not read"},
};
// clang-format on

nlohmann::ordered_json identityJson(const substitute::DeviceIdentity& id, bool withDevice) {
    // ordered_json keeps insertion order, so the three type fields lead every identity object in
    // the output.
    nlohmann::ordered_json j = {
        {"manufacturer_id", id.manufacturer  },
        {"device_type",     id.deviceType    },
        {"device_revision", id.deviceRevision}
    };
    // Only the connected device's identity gets device_id and tag. The description's identity
    // names a device type, not one instrument.
    if (withDevice) {
        j["device_id"] = id.deviceId;
        j["tag"] = utf8(id.tag);
    }
    return j;
}

// Looks up a member and checks its JSON kind before converting, so a wrong kind gives a UsageError
// naming the object (where) and the member rather than a library type error. A T of std::string
// needs text; any other T needs an integer, so 7.0 is refused even though it equals 7.
template <typename T> T field(const nlohmann::json& object, const char* name, const char* where) {
    const auto it = object.find(name);
    if (it == object.end()) {
        throw UsageError(std::string(where) + " has no \"" + name + "\"");
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) {
            throw UsageError(std::string(where) + ": \"" + name + "\" is not text");
        }
    } else {
        if (!it->is_number_integer()) {
            throw UsageError(std::string(where) + ": \"" + name + "\" is not a whole number");
        }
    }
    return it->get<T>();
}

// withDevice must match the flag identityJson wrote the object with, because device_id and tag are
// then required members.
substitute::DeviceIdentity readIdentity(const nlohmann::json& document, const char* name,
                                        bool withDevice) {
    if (!document.contains(name) || !document.at(name).is_object()) {
        throw UsageError(std::string("the \"") + name + "\" object is missing");
    }
    const auto& j = document.at(name);
    substitute::DeviceIdentity id;
    id.manufacturer = field<std::int32_t>(j, "manufacturer_id", name);
    id.deviceType = field<std::int32_t>(j, "device_type", name);
    id.deviceRevision = field<std::int32_t>(j, "device_revision", name);
    if (withDevice) {
        id.deviceId = field<std::uint32_t>(j, "device_id", name);
        id.tag = utf16(field<std::string>(j, "tag", name));
    }
    return id;
}

// Maps the entry's origin text back through kOrigins by exact comparison, so "Device" is refused.
// The variable name passed in is what the error message shows, so the user can find the entry.
Origin readOrigin(const nlohmann::json& entry, const std::string& name) {
    const auto text = field<std::string>(entry, "origin", name.c_str());
    for (const auto& [origin, spelled] : kOrigins) {
        if (text == spelled) {
            return origin;
        }
    }
    throw UsageError(name + ": origin \"" + text +
                     "\" is none of \"device\", \"edited\" and \"not read\"");
}

} // namespace

// deref first, so a reference variant is written as the value it refers to. Empty becomes JSON
// null, text stays text, and every other kind is written as the variant's number().
nlohmann::ordered_json valueJson(const host::Variant& v) {
    const host::Variant& value = v.deref();
    if (value.kind() == host::Variant::Kind::Empty) {
        return nullptr;
    }
    if (value.holds<std::u16string>()) {
        return utf8(value.as<std::u16string>());
    }
    return value.number();
}

// readDataSet is the inverse of this and checks the same format and version.
nlohmann::ordered_json dataSetDocument(const substitute::DataSet& data) {
    nlohmann::ordered_json doc;
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["description"] = identityJson(data.description, false);
    // Added after identityJson has built the object, so the server name sits after the type fields
    // inside "description".
    doc["description"]["server"] = utf8(component::identity::kServerName);
    doc["device"] = identityJson(data.device, true);
    // Starts as an explicit object so that a data set with no values writes {} rather than null.
    // readDataSet would refuse null as a missing "values" object.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& v : data.values) {
        nlohmann::ordered_json entry = {
            {"value", valueJson(v.value)}
        };
        for (const auto& [origin, spelled] : kOrigins) {
            if (origin == v.origin) {
                entry["origin"] = spelled;
            }
        }
        // Only device-read values carry the command and response code that read them. Not-read
        // values carry their reason instead, and edited values carry neither.
        if (v.origin == Origin::Device) {
            entry["command"] = v.command;
            entry["response"] = v.responseCode;
        } else if (v.origin == Origin::NotRead) {
            entry["reason"] = utf8(v.reason);
        }
        // Keyed by name, so of two values with the same name only the later one stays in the
        // document.
        values[utf8(v.name)] = entry;
    }
    doc["values"] = values;
    return doc;
}

// Checks the document's kind, the older layout, format, version, both identities and the values
// object, in that order, before touching the host. A wrong file is therefore reported without the
// cache ever changing.
substitute::DataSet readDataSet(substitute::Host& host, const nlohmann::json& document) {
    if (!document.is_object()) {
        throw UsageError("not a data set: the document is not a JSON object");
    }
    // A values object with no "format" member is taken as the older layout. It gets its own
    // message, telling the user to upload again instead of just "not a data set".
    if (!document.contains("format") && document.contains("values") &&
        document.at("values").is_object()) {
        throw UsageError("a data set written by an older tessaro-dd, which does not record the "
                         "device it came from nor where each value came from: upload the data "
                         "set again");
    }
    if (!document.contains("format") || document.at("format") != kFormat) {
        throw UsageError(std::string("not a data set: \"format\" is not \"") + kFormat + "\"");
    }
    // value("version", 0) gives 0 when the member is absent, so a missing version is refused like
    // an unknown one. For example, version 1 gives "data set version 1 is not known (this
    // tessaro-dd reads version 2)".
    if (document.value("version", 0) != kVersion) {
        throw UsageError("data set version " + document.value("version", nlohmann::json()).dump() +
                         " is not known (this tessaro-dd reads version " +
                         std::to_string(kVersion) + ")");
    }
    substitute::DataSet data;
    data.description = readIdentity(document, "description", false);
    data.device = readIdentity(document, "device", true);
    if (!document.contains("values") || !document.at("values").is_object()) {
        throw UsageError("the \"values\" object is missing");
    }
    // Each value is typed by letting the cache take it as text; the cache is put back after.
    const auto saved = host.values();
    try {
        // items() on an nlohmann::json object runs in key order, because that type sorts its keys.
        // data.values therefore comes out in name order, whatever order the file had.
        for (const auto& [n, entry] : document.at("values").items()) {
            const std::u16string name = utf16(n);
            // One unknown name ends the whole read; no partial data set is returned.
            if (!host.item(host::kVariableKind, name)) {
                throw UsageError("no variable named \"" + n + "\"");
            }
            if (!entry.is_object()) {
                throw UsageError(n + ": not an object with a value and its origin");
            }
            substitute::DataValue v;
            v.name = name;
            v.origin = readOrigin(entry, n);
            const auto value = entry.find("value");
            // A not-read entry's "value" member is not looked at. The value stays empty, and the
            // reason is optional (empty when absent).
            if (v.origin == Origin::NotRead) {
                v.reason = utf16(entry.value("reason", std::string()));
            } else if (value == entry.end() || (!value->is_string() && !value->is_number())) {
                throw UsageError(n + ": the value is neither text nor a number");
            } else {
                host.setValueText(
                    name, utf16(value->is_string() ? value->get<std::string>() : value->dump()));
                // Read back from the cache so the value carries the type the host gave it, not the
                // JSON kind.
                v.value = host.value(name);
            }
            // A device entry must also carry integer "command" and "response" members; without
            // them the whole read fails.
            if (v.origin == Origin::Device) {
                v.command = field<std::int16_t>(entry, "command", n.c_str());
                v.responseCode = field<std::uint8_t>(entry, "response", n.c_str());
            }
            data.values.push_back(std::move(v));
        }
    } catch (const host::Error& e) {
        host.restoreValues(saved);
        throw UsageError(utf8(e.message()));
    } catch (...) {
        host.restoreValues(saved);
        throw;
    }
    // The success path restores too: the cache served only to type the values, which now sit in
    // data.
    host.restoreValues(saved);
    return data;
}

// Every list member is written even when it is empty, while "aborted" appears only when the report
// has abort text. A consumer tests for its presence.
nlohmann::ordered_json downloadReport(const substitute::DownloadReport& report) {
    nlohmann::ordered_json j;
    if (!report.aborted.empty()) {
        j["aborted"] = utf8(report.aborted);
    }
    nlohmann::ordered_json written = nlohmann::ordered_json::array();
    for (const auto& w : report.written) {
        written.push_back(utf8(w));
    }
    j["written"] = written;
    nlohmann::ordered_json refusals = nlohmann::ordered_json::array();
    for (const auto& r : report.refusals) {
        refusals.push_back({
            {"variable", utf8(r.variable)},
            {"command",  r.command       },
            {"code",     r.code          },
            {"text",     utf8(r.text)    }
        });
    }
    j["refusals"] = refusals;
    nlohmann::ordered_json skipped = nlohmann::ordered_json::array();
    for (const auto& s : report.skipped) {
        skipped.push_back({
            {"variable", utf8(s.variable)},
            {"reason",   utf8(s.reason)  }
        });
    }
    j["skipped"] = skipped;
    return j;
}

} // namespace tool
