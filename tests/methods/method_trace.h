// Compact views of a method run's journal, so that tests compare service sequences as short
// rows: "SetIntegerValue(variable_array_index, 152)", "Send(144, ByteArray#1)?" (a trailing "?"
// marks the abort check, the Status read right after the call), "GetLongValue(x)=6571".
// Prompt and option texts are left out of the sequence; promptTexts() lists them.
#pragma once

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "substitute/host.h"

namespace methods_test {

struct Step {
    std::string obj;    // "MethodContext#1"
    std::string member; // "Send"
    std::string text;   // "Send(144, ByteArray#1)" with the result and check mark
};

// Every call of the journal, in order; a Status read becomes the "?" of the call before it.
std::vector<Step> steps(const substitute::Host& host);

// The services called on one context, in order.
inline std::vector<std::string> services(const substitute::Host& host,
                                         const std::string& context = "MethodContext#1") {
    std::vector<std::string> out;
    for (const auto& s : steps(host)) {
        if (s.obj == context) {
            out.push_back(s.text);
        }
    }
    return out;
}

// Every call as "Object#n.Member(...)".
inline std::vector<std::string> calls(const substitute::Host& host) {
    std::vector<std::string> out;
    for (const auto& s : steps(host)) {
        out.push_back(s.obj + "." + s.text);
    }
    return out;
}

// The texts passed to prompting services and DictionaryString, in order: the prompt, then
// the options.
std::vector<std::u16string> promptTexts(const substitute::Host& host);

// A loaded host that records the next method run.
struct MethodRunner {
    explicit MethodRunner(dd::Settings settings = {}) : host(settings) { host.load(); }
    // Runs the method with the script as set; the journal holds exactly this run.
    void operator()(const std::u16string& name, dd::VariantBool inAbort = dd::kFalse) {
        host.recorder().startRecording();
        host.runMethod(name, inAbort);
        host.recorder().stopRecording();
    }
    substitute::Host host;
};

// One run of a body under scripted answers, values and response codes, and the services its
// own context must see.
struct Scenario {
    std::string title;
    std::u16string method;
    std::vector<std::pair<std::u16string, host::Variant>> values;
    std::deque<double> answers;
    std::map<std::int16_t, std::uint8_t> responseCodes;
    int abortAt = 0;
    std::vector<std::string> expected;
};

inline std::unique_ptr<MethodRunner> play(const Scenario& s, dd::Settings settings = {}) {
    auto runner = std::make_unique<MethodRunner>(settings);
    for (const auto& [name, value] : s.values) {
        runner->host.setValue(name, value);
    }
    runner->host.script().answers = s.answers;
    runner->host.script().responseCodes = s.responseCodes;
    runner->host.script().abortAtCheckedService = s.abortAt;
    (*runner)(s.method);
    return runner;
}

// A variable's value expected after a run.
struct Outcome {
    std::u16string variable;
    double value;
};

// The calls of several traces one after another.
inline std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// The last `n` calls of a trace (all of them when it is shorter).
inline std::vector<std::string> tail(const std::vector<std::string>& v, std::size_t n) {
    return {v.end() - static_cast<long>(std::min(n, v.size())), v.end()};
}

} // namespace methods_test
