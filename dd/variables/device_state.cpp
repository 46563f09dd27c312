/*
 * Reads variables through the host kernel, building a fresh reference from the call's library and
 * the variable name on each call, so no value is kept here between calls.
 */
#include "dd/variables/device_state.h"

#include "dd/common/registration.h"

namespace dd::variables {

double DeviceState::value(std::u16string_view variable) {
    const auto ref = newRef(call_.library, variable, host::kVariableKind);
    return call_.kernel->GetVariable(ref)->get_Value().number();
}

// Goes from the variable to its type and returns the description of item `entry` there.
std::u16string DeviceState::description(std::u16string_view table, std::int32_t entry) {
    const auto ref = newRef(call_.library, table, host::kVariableKind);
    return call_.kernel->GetVariable(ref)
        ->get_Definition()
        ->get_AsVariable()
        ->get_Type()
        ->get_ItemOf(entry)
        ->get_Description();
}

} // namespace dd::variables
