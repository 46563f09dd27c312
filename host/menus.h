// Host objects of menus: the menu, its item list and its entries. The interfaces are declared
// from host/contract/menus.def.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/contract.h"
#include "host/shared.h"

namespace host {

#define HOST_FAMILY "host/contract/menus.def"
#include "host/declare_interfaces.inc"

// Qualifier code of an entry shown read-only.
inline constexpr std::int32_t kReadOnlyQualifier = 1;

} // namespace host
