/*
 * Turns raw journal lines into the compact summaries the variable tests compare against. A line is
 * parsed into object, member, access kind, arguments and result, and each value is rendered by its
 * kind. Gets, lets and sets, and plain calls, are each laid out in their own form.
 */
#include "tests/variables/variable_fixture.h"

#include "substitute/journal_reader.h"

namespace variables_test {
namespace {

using substitute::JournalValue;

// Nothing, text, objects and booleans have fixed forms. Any other kind is read from its JSON,
// which holds one quoted key.
std::string renderValue(const JournalValue& v) {
    switch (v.kind) {
    case JournalValue::Kind::Nothing:
        return "Nothing";
    case JournalValue::Kind::Text:
        return "\"" + v.text + "\"";
    case JournalValue::Kind::Object:
        return v.text;
    case JournalValue::Kind::Boolean:
        return v.boolean ? "True" : "False";
    default:
        break;
    }
    // {"TYPE":value} as TYPE:value.
    const auto colon = v.json.find(':');
    // For {"I4":0} the colon is at 5, so substr(2, 2) gives I4 and substr(6, 1) gives 0, which
    // makes "I4:0".
    return v.json.substr(2, colon - 3) + ":" + v.json.substr(colon + 1, v.json.size() - colon - 2);
}

} // namespace

std::string summarize(const std::string& line) {
    const auto call = substitute::readJournalLine(line);
    std::string out = call.obj + "." + call.member;
    std::vector<std::string> args;
    for (const auto& a : call.args) {
        args.push_back(renderValue(a));
    }
    using substitute::Access;
    if (call.access == Access::Get) {
        if (!args.empty()) {
            out += "(" + args[0] + ")";
        }
        // A get shows at most its first argument, then its result, or Nothing if it has none.
        return out + "->" + (call.result ? renderValue(*call.result) : "Nothing");
    }
    if (call.access == Access::Let || call.access == Access::Set) {
        // With two arguments the first is the index and the last the value; a let is written with
        // "=" and a set with ":=".
        if (args.size() == 2) {
            out += "[" + args[0] + "]";
        }
        return out + (call.access == Access::Let ? "=" : ":=") + args.back();
    }
    std::string joined;
    for (const auto& a : args) {
        joined += (joined.empty() ? "" : ", ") + a;
    }
    out += "(" + joined + ")";
    // Other calls list all their arguments separated by commas and add a result only when the call
    // has one.
    if (call.result) {
        out += "->" + renderValue(*call.result);
    }
    return out;
}

} // namespace variables_test
