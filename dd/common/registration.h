// The registration shape shared by every item kind: a new item object, a new ItemRef defined
// with the name and kind, Init, and the item's Definition added to the registry. Commands and
// relations also append their reference to the host's list before Init.
#pragma once

#include <string>
#include <string_view>

#include "dd/common/call.h"

namespace dd {

template <class Item>
void registerItem(const InitCall& call, std::u16string_view name, host::ItemKind kind,
                  const host::Ref<host::ItemList>* list = nullptr) {
    host::Ref<Item> item = call.library.create<Item>();
    host::Ref<host::ItemRef> ref = call.library.create<host::ItemRef>();
    ref->Define(name, kind);
    if (list != nullptr) {
        (*list)->Add(ref, 0, 0);
    }
    item->Init(ref);
    call.model->get_Registry()->Add(item->get_Definition());
}

// A new ItemRef naming one item.
inline host::Ref<host::ItemRef> newRef(host::Library& library, std::u16string_view name,
                                       host::ItemKind kind) {
    host::Ref<host::ItemRef> ref = library.create<host::ItemRef>();
    ref->Define(name, kind);
    return ref;
}

} // namespace dd
