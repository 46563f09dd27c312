#include "tests/methods/method_trace.h"

#include <nlohmann/json.hpp>

namespace methods_test {
namespace {

std::string shortValue(const nlohmann::json& v) {
    if (v.is_null()) {
        return "Nothing";
    }
    if (v.is_string()) {
        return v.get<std::string>();
    }
    const std::string type = v.begin().key();
    const nlohmann::json& inner = v.begin().value();
    if (type == "obj") {
        return inner.get<std::string>();
    }
    if (type == "BYREF") {
        return inner.is_object() && inner.contains("ARRAY") ? "ids" : "&" + shortValue(inner);
    }
    if (type == "BOOL") {
        return inner.get<bool>() ? "true" : "false";
    }
    if (type == "ARRAY") {
        std::string out = "[";
        for (const auto& e : inner) {
            if (out.size() > 1) {
                out += ',';
            }
            out += shortValue(e);
        }
        return out + "]";
    }
    return inner.dump();
}

// The arguments that carry texts (prompts, options, dictionary texts) per service.
bool isTextArgument(const std::string& member, std::size_t position) {
    if (member == "Acknowledge" || member == "GetDeviceVariableValue" ||
        member == "GetLocalVariableValue" || member == "DictionaryString") {
        return position == 0;
    }
    if (member == "SelectFromList") {
        return position == 0 || position == 2;
    }
    if (member == "Delay") {
        return position == 1;
    }
    return false;
}

bool showsResult(const std::string& member) {
    return member.starts_with("Get") || member == "FloatValue" || member == "SelectFromList";
}

} // namespace

// Every call of the journal, in order; a Status read becomes the "?" of the call before it.
std::vector<Step> steps(const substitute::Host& host) {
    std::vector<Step> out;
    auto& recorder = const_cast<substitute::Host&>(host).recorder();
    for (const auto& line : recorder.journal()) {
        const auto j = nlohmann::json::parse(line);
        const auto obj = j["obj"].get<std::string>();
        const auto member = j["member"].get<std::string>();
        if (member == "Status" && !out.empty() && out.back().obj == obj) {
            out.back().text += "?";
            continue;
        }
        std::string text = member;
        if (j.contains("args")) {
            std::string args;
            for (std::size_t i = 0; i < j["args"].size(); ++i) {
                if (isTextArgument(member, i)) {
                    continue;
                }
                args += (args.empty() ? "" : ", ") + shortValue(j["args"][i]);
            }
            text += "(" + args + ")";
        }
        if (j.contains("result") && showsResult(member)) {
            text += "=" + shortValue(j["result"]);
        }
        out.push_back({obj, member, text});
    }
    return out;
}

// The texts passed to prompting services and DictionaryString, in order: the prompt, then
// the options.
std::vector<std::u16string> promptTexts(const substitute::Host& host) {
    std::vector<std::u16string> out;
    auto& recorder = const_cast<substitute::Host&>(host).recorder();
    for (const auto& line : recorder.journal()) {
        const auto j = nlohmann::json::parse(line);
        const auto member = j["member"].get<std::string>();
        if (!j.contains("args")) {
            continue;
        }
        for (std::size_t i = 0; i < j["args"].size(); ++i) {
            if (isTextArgument(member, i)) {
                out.push_back(host::fromUtf8(j["args"][i].get<std::string>()));
            }
        }
    }
    return out;
}

} // namespace methods_test
