// The component's collection as an automation object, the way a client of the host's
// automation language knows its Collection: Item is the default member, _NewEnum (hidden)
// serves For Each, Count, Add(Item, [Key], [Before], [After]) and Remove take positional or
// named arguments, failures carry that language's error numbers, and the object describes
// itself with a type description named "Collection" (what TypeName shows).
#pragma once

#include <windows.h>

#include <oaidl.h>

#include "dd/common/collection.h"

namespace com {

// A new automation object over `collection` (one reference, which the caller owns).
IDispatch* newCollectionDispatch(host::Ref<dd::Collection> collection);

// A new type description of the collection's members.
HRESULT collectionTypeInfo(ITypeInfo** out);

} // namespace com
