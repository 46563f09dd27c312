#include "tests/methods/method_trace.h"

#include "substitute/journal_reader.h"

namespace methods_test {
namespace {

using substitute::JournalValue;

std::string shortValue(const JournalValue& v) {
    switch (v.kind) {
    case JournalValue::Kind::Nothing:
        return "Nothing";
    case JournalValue::Kind::Text:
    case JournalValue::Kind::Object:
        return v.text;
    case JournalValue::Kind::ByRef: {
        const JournalValue& target = v.items.at(0);
        if (target.kind == JournalValue::Kind::Array) {
            return "ids";
        }
        std::string reference = "&";
        return reference.append(shortValue(target));
    }
    case JournalValue::Kind::Boolean:
        return v.boolean ? "true" : "false";
    case JournalValue::Kind::Array: {
        std::string out = "[";
        for (const auto& e : v.items) {
            if (out.size() > 1) {
                out += ',';
            }
            out += shortValue(e);
        }
        return out + "]";
    }
    default:
        break;
    }
    // The value inside {"TYPE":value}.
    const auto colon = v.json.find(':');
    return v.json.substr(colon + 1, v.json.size() - colon - 2);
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
    for (const auto& call : substitute::readJournal(recorder.journal())) {
        if (call.member == "Status" && !out.empty() && out.back().obj == call.obj) {
            out.back().text += "?";
            continue;
        }
        std::string text = call.member;
        if (!call.args.empty()) {
            std::string args;
            for (std::size_t i = 0; i < call.args.size(); ++i) {
                if (isTextArgument(call.member, i)) {
                    continue;
                }
                args += (args.empty() ? "" : ", ") + shortValue(call.args[i]);
            }
            text += "(" + args + ")";
        }
        if (call.result && showsResult(call.member)) {
            text.append("=").append(shortValue(*call.result));
        }
        out.push_back({call.obj, call.member, text});
    }
    return out;
}

// The texts passed to prompting services and DictionaryString, in order: the prompt, then
// the options.
std::vector<std::u16string> promptTexts(const substitute::Host& host) {
    std::vector<std::u16string> out;
    auto& recorder = const_cast<substitute::Host&>(host).recorder();
    for (const auto& call : substitute::readJournal(recorder.journal())) {
        for (std::size_t i = 0; i < call.args.size(); ++i) {
            if (isTextArgument(call.member, i)) {
                out.push_back(host::fromUtf8(call.args[i].text));
            }
        }
    }
    return out;
}

} // namespace methods_test
