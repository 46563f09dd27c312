// A journal line read back into its parts, for code that inspects a journal rather than
// printing it: the tests' call-by-call checks and summaries. The Recorder writes the lines;
// this is the one place that reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "substitute/recorder.h"

namespace substitute {

// One value as the journal writes it.
struct JournalValue {
    enum class Kind { Text, Nothing, Object, Number, Boolean, Array, ByRef, Empty, Null };
    Kind kind = Kind::Nothing;
    std::string type;                // the variant type of a Number or Boolean: "I4", "R8", ...
    std::string text;                // a Text, an Object's name, a Number as written
    bool boolean = false;            // a Boolean
    std::vector<JournalValue> items; // the elements of an Array; the target of a ByRef
    std::string json;                // the value's JSON text, as in the line

    [[nodiscard]] bool operator==(const JournalValue& other) const { return json == other.json; }
};

struct JournalCall {
    std::string obj; // "Variable#1"
    std::string member;
    Access access = Access::Call;
    std::vector<JournalValue> args;
    std::optional<JournalValue> result;

    // The arguments as the JSON array of the line ("[]" when there are none).
    [[nodiscard]] std::string argsJson() const;
};

// "call", "get", "let" or "set", as the journal writes it.
std::string_view accessName(Access access);

// Reads one line; throws std::invalid_argument for a line the Recorder would not write.
JournalCall readJournalLine(std::string_view line);
std::vector<JournalCall> readJournal(const std::vector<std::string>& lines);

// The JSON text of a value written in the journal's notation, e.g. R"({"I4":0})", in the form
// JournalValue::json holds it, for comparing with what a test expects.
std::string journalJson(std::string_view json);

} // namespace substitute
