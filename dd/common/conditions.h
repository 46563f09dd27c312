// Conditions that more than one kind of item states: they read the current values through
// the device state at the moment of the call, again for every test.
#pragma once

#include "dd/common/device_state.h"

namespace dd {

// Before version 7.1: both the device's software number and its enumerated copy are below
// it. Both are read, the device's first, before the results are joined.
bool firmwareBefore71(DeviceState& state);

// The simulation current is offered only while simulation is switched on.
bool simulationSwitchedOn(DeviceState& state);

} // namespace dd
