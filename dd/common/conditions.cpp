/*
 * Evaluates the conditions shared by several kinds of item, reading current values through
 * DeviceState anew at each call.
 */
#include "dd/common/conditions.h"

#include "dd/common/device_facts.h"

namespace dd {

bool firmwareBefore71(DeviceState& state) {
    const bool device = state.value(u"instr_and_softw_no") < kVersion71;
    const bool chosen = state.value(u"instr_and_softw_no_ENUM") < kVersion71;
    return device && chosen;
}

bool simulationSwitchedOn(DeviceState& state) {
    return state.is(u"switch_sim", 1);
}

} // namespace dd
