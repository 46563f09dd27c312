// `tessaro-dd run METHOD`: runs a method body against the substitute host, with a person at
// the terminal or answers given on the command line.
#pragma once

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

} // namespace tool
