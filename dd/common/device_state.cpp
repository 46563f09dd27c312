/*
 * Reads current values and code-table descriptions through the Kernel, building a new variable
 * ItemRef for every read.
 */
#include "dd/common/device_state.h"

#include "dd/common/registration.h"

namespace dd {

host::Variant DeviceState::current(std::u16string_view variable) {
    const host::Ref<host::Variable> found =
        call_.kernel->GetVariable(newRef(call_.library, variable, host::kVariableKind));
    // A variable the Kernel does not return makes the read fail with a pointer error that names
    // the variable.
    if (!found) {
        throw host::Error(host::kPointerError,
                          u"Kernel.GetVariable returned Nothing for " + std::u16string(variable));
    }
    return found->get_Value();
}

std::u16string DeviceState::description(std::u16string_view table, std::int32_t entry) {
    const auto ref = newRef(call_.library, table, host::kVariableKind);
    // Goes from the variable to its definition as a variable, then to its type, then to the type's
    // entry for `entry`, and returns that entry's description.
    return call_.kernel->GetVariable(ref)
        ->get_Definition()
        ->get_AsVariable()
        ->get_Type()
        ->get_ItemOf(entry)
        ->get_Description();
}

} // namespace dd
