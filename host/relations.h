// Host objects of relations: refresh relations, unit relations and their reference lists. The
// interfaces are declared from host/contract/relations.def.
#pragma once

#include "host/contract.h"
#include "host/shared.h"

namespace host {

#define HOST_FAMILY "host/contract/relations.def"
#include "host/declare_interfaces.inc"

} // namespace host
