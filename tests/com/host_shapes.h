// The substitute host's objects as automation objects: one shape per host interface, so that
// the COM tests can hand the in-memory host to the DLL through IDispatch.
#pragma once

#include <span>

#include "component/com/dispatch_stub.h"

namespace comtest {

// Makes every host interface known to the dispatch wrappers (once per process).
void addHostShapes();

// The shapes, one per interface of the contract in its order.
std::span<const com::Shape> hostShapes();

} // namespace comtest
