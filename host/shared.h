// Host objects shared by every item kind: the Kernel (current device state and run-time
// look-ups), the ComponentModel with its registry and error sink, item references,
// definitions and lists, and the general-purpose automation collection. The interfaces are
// declared from host/contract/shared.def.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/contract.h"
#include "host/object.h"
#include "host/variant.h"

namespace host {

// The kind an ItemRef carries (7 does not occur).
enum ItemKind : std::int32_t {
    kVariableKind = 0,
    kCommandKind = 1,
    kMenuKind = 2,
    kEditDisplayKind = 3,
    kMethodKind = 4,
    kRefreshRelationKind = 5,
    kUnitRelationKind = 6,
    kItemArrayKind = 8,
    kCollectionKind = 9,
};

class Variable;
class ItemArray;
class ItemCollection;
class Method;
class MethodContext;

#define HOST_FAMILY "host/contract/shared.def"
#include "host/declare_interfaces.inc"

} // namespace host
