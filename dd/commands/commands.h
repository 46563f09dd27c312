// The device's HART commands: registration and definitions.
#pragma once

#include <cstdint>
#include <string_view>

#include "dd/common/call.h"

namespace dd::commands {

void Register(const InitCall& call);
// Fills `obj` (the host's Command) when `name` is a registered command; else leaves it.
void Compute(const ComputeCall& call, std::u16string_view name, const host::Ref<host::Object>& obj);

// Whether `code` is one of the warnings that command `command` defines (a miscellaneous or a
// data-entry warning): the device carried the command out and says something about it.
bool isWarning(std::int16_t command, std::uint8_t code);

} // namespace dd::commands
