// The test program's global operator new counts its calls, so that a test can check that a
// piece of code allocates nothing. The replacement lives in its own source, apart from the
// code it watches.
#pragma once

namespace testing_allocations {

// Calls of the global operator new so far, in this process.
long count();

} // namespace testing_allocations
