// Where the reviewed files are: tests/golden/ of the checkout the program was built from.
#pragma once

namespace golden {

extern const char* const kGoldenDirPath;

} // namespace golden
