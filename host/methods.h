// Host objects of methods: the method definition with its class set, and what a method body
// runs against: the method-execution context, its second interface and the byte buffer. The
// interfaces are declared from host/contract/methods.def.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/contract.h"
#include "host/shared.h"

namespace host {

#define HOST_FAMILY "host/contract/methods.def"
#include "host/declare_interfaces.inc"

} // namespace host
