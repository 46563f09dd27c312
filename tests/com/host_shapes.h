// The substitute host's objects as automation objects: one shape per host interface, so that
// the COM tests can hand the in-memory host to the DLL through IDispatch.
#pragma once

namespace comtest {

// Makes every host interface known to the dispatch wrappers (once per process).
void addHostShapes();

} // namespace comtest
