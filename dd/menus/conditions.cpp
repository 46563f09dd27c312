#include "dd/menus/conditions.h"

#include <string>
#include <string_view>

#include "dd/common/registration.h"

namespace dd::menus {

namespace {

// The current value of a variable as a number; a value that is not a number is a type
// mismatch of the member, and a variable the host does not know is an error, not a crash.
double currentValue(const ComputeCall& call, std::u16string_view name) {
    const host::Ref<host::Variable> variable =
        call.kernel->GetVariable(newRef(call.library, name, host::kVariableKind));
    if (!variable) {
        throw host::Error(host::kPointerError,
                          u"Kernel.GetVariable returned Nothing for " + std::u16string(name));
    }
    return variable->get_Value().number();
}

} // namespace

bool simulationSwitchedOn(const ComputeCall& call) {
    return currentValue(call, u"switch_sim") == 1;
}

bool firmwareBefore6571(const ComputeCall& call) {
    // Both values are read and compared before the results are joined.
    const bool firmwareBelow = currentValue(call, u"instr_and_softw_no") < 6571;
    const bool enumeratedBelow = currentValue(call, u"instr_and_softw_no_ENUM") < 6571;
    return firmwareBelow && enumeratedBelow;
}

} // namespace dd::menus
