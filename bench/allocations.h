// The benchmark program's global operator new counts its calls, so that a case can report how
// many allocations one run of it makes.
#pragma once

namespace bench {

// Calls of the global operator new so far, in this process.
long allocations();

} // namespace bench
