#include "dataset_json.h"

#include "session.h"

namespace tool {

namespace {

nlohmann::ordered_json toJson(const host::Variant& v) {
    const host::Variant& value = v.deref();
    if (value.holds<std::u16string>()) {
        return utf8(value.as<std::u16string>());
    }
    return value.number();
}

} // namespace

nlohmann::ordered_json dataSetDocument(substitute::Host& host, const substitute::DataSet& data) {
    nlohmann::ordered_json doc;
    const host::Variant tag = host.value(u"tag");
    doc["device"] =
        utf8(tag.deref().holds<std::u16string>() ? tag.deref().as<std::u16string>() : u"");
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [name, value] : data) {
        values[utf8(name)] = toJson(value);
    }
    doc["values"] = values;
    return doc;
}

substitute::DataSet readDataSet(substitute::Host& host, const nlohmann::json& document) {
    substitute::DataSet data;
    try {
        if (!document.is_object() || !document.contains("values") ||
            !document.at("values").is_object()) {
            throw UsageError("no data set: a \"values\" object is missing");
        }
        for (const auto& [n, v] : document.at("values").items()) {
            const std::u16string name = utf16(n);
            if (!host.item(host::kVariableKind, name)) {
                throw UsageError("no variable named \"" + n + "\"");
            }
            if (!v.is_string() && !v.is_number()) {
                throw UsageError("the value of \"" + n + "\" is neither text nor a number");
            }
            host.setValueText(name, utf16(v.is_string() ? v.get<std::string>() : v.dump()));
            data.emplace_back(name, host.value(name));
        }
    } catch (const host::Error& e) {
        throw UsageError(utf8(e.message()));
    }
    return data;
}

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
    return j;
}

} // namespace tool
