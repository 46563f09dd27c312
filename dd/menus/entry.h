// One entry of a menu as the menu table states it: what it designates, how the component
// reaches that target, whether it is shown read-only, and the condition under which it is in
// the menu at all.
#pragma once

#include <cstdint>
#include <string_view>

#include "dd/common/device_state.h"
#include "host/host.h"

namespace dd::menus {

// How an entry reaches its target.
enum class Reach : std::uint8_t {
    Direct,          // the entry names its target
    ArrayElement,    // element `index` of the item array `target`
    ElementMember,   // member `member` of element `index` of `target`, kind-checked
    CollectionMember // member `member` of the collection `target`, no checks
};

struct Entry {
    std::u16string_view target{};
    host::ItemKind kind = host::kVariableKind;
    bool readOnly = false;
    // Evaluated at each call against the current values; the entry is left out when false.
    Condition condition = nullptr;
    Reach reach = Reach::Direct;
    std::int16_t index = 0;
    std::u16string_view member{};
    // The source position that prefixes the diagnostics of a run-time reference.
    std::u16string_view position{};
};

// The notation of the menu table.
constexpr Entry variable(std::u16string_view name) {
    return Entry{.target = name};
}
constexpr Entry menu(std::u16string_view name) {
    return Entry{.target = name, .kind = host::kMenuKind};
}
constexpr Entry method(std::u16string_view name) {
    return Entry{.target = name, .kind = host::kMethodKind};
}
constexpr Entry readOnly(Entry entry) {
    entry.readOnly = true;
    return entry;
}
constexpr Entry readOnly(std::u16string_view name) {
    return readOnly(variable(name));
}
constexpr Entry onlyIf(Condition condition, Entry entry) {
    entry.condition = condition;
    return entry;
}
constexpr Entry elementOf(std::u16string_view array, std::int16_t index,
                          std::u16string_view position) {
    return Entry{.target = array,
                 .kind = host::kItemArrayKind,
                 .reach = Reach::ArrayElement,
                 .index = index,
                 .position = position};
}
constexpr Entry memberOfElement(std::u16string_view array, std::int16_t index,
                                std::u16string_view member, std::u16string_view position) {
    return Entry{.target = array,
                 .kind = host::kItemArrayKind,
                 .reach = Reach::ElementMember,
                 .index = index,
                 .member = member,
                 .position = position};
}
constexpr Entry memberOf(std::u16string_view collection, std::u16string_view member) {
    return Entry{.target = collection,
                 .kind = host::kCollectionKind,
                 .reach = Reach::CollectionMember,
                 .member = member};
}

} // namespace dd::menus
