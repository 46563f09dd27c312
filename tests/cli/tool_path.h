// Where the build put tessaro-dd, for the tests that run it.
#pragma once

namespace cli {

// The tool's path, or null when the build has no tools.
extern const char* const kToolPath;

} // namespace cli
