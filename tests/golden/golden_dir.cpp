// The path is compiled into this file alone: every other source of the program stays the same
// in every checkout, so that a clone in another folder finds them in the compiler cache.
#include "tests/golden/golden_dir.h"

namespace golden {

const char* const kGoldenDirPath = TESSARO_GOLDEN_DIR;

} // namespace golden
