// The device state as the component's conditional definitions see it: current values and
// code-table texts, read through the Kernel at the moment of the call. Nothing is cached:
// every read asks the host again with a new ItemRef. Variables, menus and command data items
// all read a current value this one way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dd/common/call.h"

namespace dd {

class DeviceState {
  public:
    explicit DeviceState(const ComputeCall& call) : call_(call) {}

    // The current value of a variable as the host holds it. A variable the host does not
    // know fails the member.
    host::Variant current(std::u16string_view variable);
    // The current value as a number (Empty counts as 0); a value that is no number fails the
    // member with a type mismatch.
    double value(std::u16string_view variable) { return current(variable).number(); }
    bool is(std::u16string_view variable, std::int32_t expected) {
        return value(variable) == expected;
    }

    // The description of one entry of a code-table variable as the host holds it now.
    std::u16string description(std::u16string_view table, std::int32_t entry);

  private:
    const ComputeCall& call_;
};

// A condition of a definition, evaluated against the current values at each call.
using Condition = bool (*)(DeviceState& state);

} // namespace dd
