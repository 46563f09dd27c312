// References that the host resolves at the moment of the call, through an item array or a
// collection, so that menus and command data items follow the host's current definitions.
// Menus and commands both resolve them here.
#pragma once

#include <cstdint>
#include <string_view>

#include "dd/common/call.h"

namespace dd {

// How a reference reaches its item from the item it names.
enum class Reach : std::uint8_t {
    Direct,          // the named item itself
    ArrayElement,    // element `index` of the named item array
    ElementMember,   // member `member` of element `index` of the named item array, kind-checked
    CollectionMember // member `member` of the named collection, no checks
};

// The kinds an element's member may have where the reference checks it.
enum class MemberKinds : std::uint8_t {
    Variable,  // a data item carries variables only
    MenuTarget // variables, menus, edit displays and methods
};

struct RunTimeReference {
    Reach reach = Reach::Direct;
    // The item the reference names, and its kind.
    std::u16string_view name{};
    host::ItemKind kind = host::kVariableKind;
    // The element of an array: `index`, or the current value of `indexVariable` when named.
    std::int16_t index = 0;
    std::u16string_view indexVariable{};
    std::u16string_view member{};
    MemberKinds memberKinds = MemberKinds::Variable;
    // The source position that prefixes the diagnostics of the reference.
    std::u16string_view position{};
};

// The ItemRef the reference reaches now. A reference that does not resolve is reported
// through the error sink and yields Nothing; a Nothing where the definition guarantees an
// object (the named array or collection, a collection's member) fails the member.
host::Ref<host::ItemRef> resolve(const ComputeCall& call, const RunTimeReference& reference);

} // namespace dd
