#include "tests/variables/variable_fixture.h"

#include <nlohmann/json.hpp>

namespace variables_test {
namespace {

std::string renderValue(const nlohmann::json& v) {
    if (v.is_null()) {
        return "Nothing";
    }
    if (v.is_string()) {
        return "\"" + v.get<std::string>() + "\"";
    }
    const auto first = v.begin();
    const std::string& type = first.key();
    const nlohmann::json& value = first.value();
    if (type == "obj") {
        return value.get<std::string>();
    }
    if (type == "BOOL") {
        return value.get<bool>() ? "True" : "False";
    }
    return type + ":" + value.dump();
}

} // namespace

std::string summarize(const std::string& line) {
    const auto j = nlohmann::json::parse(line);
    std::string out = j["obj"].get<std::string>() + "." + j["member"].get<std::string>();
    const std::string access = j["access"];
    std::vector<std::string> args;
    for (const auto& a : j.value("args", nlohmann::json::array())) {
        args.push_back(renderValue(a));
    }
    if (access == "get") {
        if (!args.empty()) {
            out += "(" + args[0] + ")";
        }
        return out + "->" + renderValue(j["result"]);
    }
    if (access == "let" || access == "set") {
        if (args.size() == 2) {
            out += "[" + args[0] + "]";
        }
        return out + (access == "let" ? "=" : ":=") + args.back();
    }
    std::string joined;
    for (const auto& a : args) {
        joined += (joined.empty() ? "" : ", ") + a;
    }
    out += "(" + joined + ")";
    if (j.contains("result")) {
        out += "->" + renderValue(j["result"]);
    }
    return out;
}

} // namespace variables_test
