// The device's menus: registration and definitions.
#pragma once

#include <string_view>

#include "dd/common/call.h"

namespace dd::menus {

void Register(const InitCall& call);
// Fills `obj` (the host's Menu) when `name` is a registered menu; else leaves it.
void Compute(const ComputeCall& call, std::u16string_view name, const host::Ref<host::Object>& obj);

} // namespace dd::menus
