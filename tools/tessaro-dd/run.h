// `tessaro-dd run METHOD`: runs a method body against the substitute host, with a person at
// the terminal or answers given on the command line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session.h"

namespace tool {

struct RunOptions {
    std::vector<std::string> answers;
    int abortAt = 0;
    std::vector<std::string> responses; // CMD=CODE
    bool noWait = false;
    bool journal = false;
};

int runMethod(const Options& options, const RunOptions& run, const std::string& method);

// --response CMD=CODE options into the host's script; throws UsageError for a malformed one.
void applyResponses(substitute::Host& host, const std::vector<std::string>& responses);

// A person who answers from `answers` only, shows nothing and aborts at the first prompt or
// delay once they are used up (the journal verb's method runs).
std::unique_ptr<substitute::Operator> scriptedPerson(substitute::Host& host,
                                                     const std::vector<std::string>& answers);

} // namespace tool
