// The conditions of conditional menu entries. Each reads the current values through the
// Kernel at the moment of the call.
#pragma once

#include "dd/common/call.h"

namespace dd::menus {

// The simulation current is offered only while simulation is switched on.
bool simulationSwitchedOn(const ComputeCall& call);

// Totalizer and creep-flow suppression exist only in firmware before 6571; both the firmware
// number and its enumerated copy must be below it.
bool firmwareBefore6571(const ComputeCall& call);

} // namespace dd::menus
