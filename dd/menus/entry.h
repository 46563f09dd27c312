// One entry of a menu as the menu table states it: what it designates, how the component
// reaches that target, whether it is shown read-only, and the condition under which it is in
// the menu at all.
#pragma once

#include <cstdint>
#include <string_view>

#include "dd/common/device_state.h"
#include "dd/common/run_time_reference.h"
#include "host/host.h"

namespace dd::menus {

struct Entry {
    // What the entry designates and how the component reaches it.
    RunTimeReference target{};
    bool readOnly = false;
    // Evaluated at each call against the current values; the entry is left out when false.
    Condition condition = nullptr;
};

// The notation of the menu table.
constexpr Entry variable(std::u16string_view name) {
    return Entry{.target = {.name = name}};
}
constexpr Entry menu(std::u16string_view name) {
    return Entry{
        .target = {.name = name, .kind = host::kMenuKind}
    };
}
constexpr Entry method(std::u16string_view name) {
    return Entry{
        .target = {.name = name, .kind = host::kMethodKind}
    };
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
    return Entry{
        .target = {.reach = Reach::ArrayElement,
                   .name = array,
                   .kind = host::kItemArrayKind,
                   .index = index,
                   .position = position}
    };
}
constexpr Entry memberOfElement(std::u16string_view array, std::int16_t index,
                                std::u16string_view member, std::u16string_view position) {
    return Entry{
        .target = {.reach = Reach::ElementMember,
                   .name = array,
                   .kind = host::kItemArrayKind,
                   .index = index,
                   .member = member,
                   .memberKinds = MemberKinds::MenuTarget,
                   .position = position}
    };
}
constexpr Entry memberOf(std::u16string_view collection, std::u16string_view member) {
    return Entry{
        .target = {.reach = Reach::CollectionMember,
                   .name = collection,
                   .kind = host::kCollectionKind,
                   .member = member}
    };
}

} // namespace dd::menus
