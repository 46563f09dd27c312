// The path is compiled into this file alone: every other test source stays the same in every
// checkout, so that a clone in another folder finds them in the compiler cache.
#include "tests/cli/tool_path.h"

namespace cli {

#ifdef TESSARO_DD_PATH
const char* const kToolPath = TESSARO_DD_PATH;
#else
const char* const kToolPath = nullptr;
#endif

} // namespace cli
