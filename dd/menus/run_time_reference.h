// Entries whose target the host resolves at the moment of the call, through an item array or
// a collection, so that the menu follows the host's current definitions.
#pragma once

#include "dd/common/call.h"
#include "dd/menus/entry.h"

namespace dd::menus {

// Resolves `entry` starting from `start` (the array or collection named by the entry) and
// sets the result as the Ref of `item`. A reference that does not resolve is reported through
// the error sink and leaves the entry without a target; a Nothing where the definition
// guarantees an object fails the member.
void resolveRunTimeReference(const ComputeCall& call, const Entry& entry,
                             const host::Ref<host::ItemRef>& start, host::MenuItem& item);

} // namespace dd::menus
