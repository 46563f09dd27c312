/*
 * Turns journal lines written by the Recorder back into JournalCall records. Each line is parsed
 * as ordered JSON, and its obj, member and access fields are read. Each argument and the optional
 * result go through readValue, which keeps every value's own JSON dump beside its decoded kind, so
 * tests can compare values by that text. JSON parse errors, missing fields and unknown access or
 * value shapes all surface as exceptions, never as partly filled records.
 */
#include "substitute/journal_reader.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace substitute {

namespace {

using Json = nlohmann::ordered_json;

// A value is either null, a bare string, or an object with exactly one key that names its type.
// The dump is taken first, so even a rejected value's text appears in the error. For example,
// {"I4":0} becomes a Number with type "I4" and text "0".
JournalValue readValue(const Json& v) {
    JournalValue out;
    out.json = v.dump();
    if (v.is_null()) {
        out.kind = JournalValue::Kind::Nothing;
        return out;
    }
    if (v.is_string()) {
        out.kind = JournalValue::Kind::Text;
        out.text = v.get<std::string>();
        return out;
    }
    // A bare number, an array, or an object with zero or several keys is refused, because the
    // single key alone selects the kind.
    if (!v.is_object() || v.size() != 1) {
        throw std::invalid_argument("not a journal value: " + out.json);
    }
    const std::string& type = v.begin().key();
    const Json& inner = v.begin().value();
    if (type == "obj") {
        out.kind = JournalValue::Kind::Object;
        out.text = inner.get<std::string>();
    } else if (type == "EMPTY") {
        out.kind = JournalValue::Kind::Empty;
    } else if (type == "NULL") {
        out.kind = JournalValue::Kind::Null;
    } else if (type == "ARRAY") {
        out.kind = JournalValue::Kind::Array;
        // Array elements and the ByRef target recurse, so nested values decode to the same depth
        // as they have in the line.
        for (const Json& e : inner) {
            out.items.push_back(readValue(e));
        }
    } else if (type == "BYREF") {
        out.kind = JournalValue::Kind::ByRef;
        out.items.push_back(readValue(inner));
    } else if (type == "BOOL") {
        out.kind = JournalValue::Kind::Boolean;
        out.type = type;
        out.boolean = inner.get<bool>();
    } else {
        out.kind = JournalValue::Kind::Number;
        out.type = type;
        // Non-finite numbers are written as their names in a string.
        out.text = inner.is_string() ? inner.get<std::string>() : inner.dump();
    }
    return out;
}

Access readAccess(const std::string& access) {
    if (access == "call") {
        return Access::Call;
    }
    if (access == "get") {
        return Access::Get;
    }
    if (access == "let") {
        return Access::Let;
    }
    if (access == "set") {
        return Access::Set;
    }
    throw std::invalid_argument("not a journal access: " + access);
}

} // namespace

// Each argument's stored JSON is appended, with a comma only once the string holds more than the
// opening bracket. Two arguments {"I4":1} and "x" give [{"I4":1},"x"].
std::string JournalCall::argsJson() const {
    std::string out = "[";
    for (const JournalValue& a : args) {
        out += (out.size() > 1 ? "," : "") + a.json;
    }
    return out + "]";
}

std::string_view accessName(Access access) {
    switch (access) {
    case Access::Call:
        return "call";
    case Access::Get:
        return "get";
    case Access::Let:
        return "let";
    case Access::Set:
        return "set";
    }
    // Reached only for a value outside the four enumerators, which is then named "call".
    return "call";
}

JournalCall readJournalLine(std::string_view line) {
    const Json j = Json::parse(line);
    JournalCall call;
    call.obj = j.at("obj").get<std::string>();
    call.member = j.at("member").get<std::string>();
    call.access = readAccess(j.at("access").get<std::string>());
    // Both keys may be absent. A missing result leaves the optional empty, whereas "result":null
    // yields a present value of kind Nothing.
    if (j.contains("args")) {
        for (const Json& a : j["args"]) {
            call.args.push_back(readValue(a));
        }
    }
    if (j.contains("result")) {
        call.result = readValue(j["result"]);
    }
    return call;
}

std::vector<JournalCall> readJournal(const std::vector<std::string>& lines) {
    std::vector<JournalCall> out;
    out.reserve(lines.size());
    for (const auto& line : lines) {
        out.push_back(readJournalLine(line));
    }
    return out;
}

// Re-dumps through the same ordered JSON type, so spacing and number spelling match what readValue
// stores in JournalValue::json. Key order is kept as written, not sorted.
std::string journalJson(std::string_view json) {
    return Json::parse(json).dump();
}

} // namespace substitute
