// Host objects of commands: the command, its transactions with request and reply data-item
// lists, and its response codes. The interfaces are declared from host/contract/commands.def.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/contract.h"
#include "host/shared.h"

namespace host {

#define HOST_FAMILY "host/contract/commands.def"
#include "host/declare_interfaces.inc"

} // namespace host
