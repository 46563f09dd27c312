// The device's HART commands: registration and definitions.
#pragma once

#include <string_view>

#include "dd/common/call.h"

namespace dd::commands {

void Register(const InitCall& call);
// Fills `obj` (the host's Command) when `name` is a registered command; else leaves it.
void Compute(const ComputeCall& call, std::u16string_view name, const host::Ref<host::Object>& obj);

} // namespace dd::commands
