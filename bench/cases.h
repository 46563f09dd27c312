// The groups of benchmark cases, registered by the program's main.
#pragma once

#include <string_view>

namespace bench {

void registerWalks();
void registerComputes();
void registerProcesses();
void registerLink();

// Runs one walk case once under the name `which` between the points an instruction counter
// (callgrind's --toggle-collect=bench::measured*) starts and stops at; false for an unknown case.
bool countInstructions(std::string_view which);

} // namespace bench
