// Host objects of item arrays and collections: the array with its element list, the
// collection with its member list. The interfaces are declared from host/contract/arrays.def.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/contract.h"
#include "host/shared.h"

namespace host {

#define HOST_FAMILY "host/contract/arrays.def"
#include "host/declare_interfaces.inc"

} // namespace host
