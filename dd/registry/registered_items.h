// Every item the component registers, by kind, for compile-time checks: a name that a table
// or a method body uses must be a registered item of the kind it is used as. Each lookup is
// a binary search in an index sorted at compile time. Only the checks include this (see
// dd/registry/checks/): it reads every item table.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "dd/arrays/array_table.h"
#include "dd/commands/command_table.h"
#include "dd/common/name_index.h"
#include "dd/menus/menu_table.h"
#include "dd/methods/method_table.h"
#include "dd/relations/relation_table.h"
#include "dd/variables/variable_table.h"

namespace dd::registry {

inline constexpr auto kVariableNames = indexByName(variables::kVariables);
inline constexpr auto kMenuNames = indexByName(menus::kMenus);
inline constexpr auto kMethodNames = indexByName(methods::kMethods);
inline constexpr auto kArrayNames = indexByName(arrays::kArrays);
inline constexpr auto kCollectionNames = indexByName(arrays::kCollections);
inline constexpr auto kCommandNames = indexByName(commands::kCommands);
inline constexpr auto kRelationNames = indexByName(relations::kRelations);

// Whether the component registers an item of that name and kind.
consteval bool isRegistered(std::u16string_view name, host::ItemKind kind) {
    switch (kind) {
    case host::kVariableKind:
        return kVariableNames.find(name).has_value();
    case host::kMenuKind:
        return kMenuNames.find(name).has_value();
    case host::kMethodKind:
        return kMethodNames.find(name).has_value();
    case host::kItemArrayKind:
        return kArrayNames.find(name).has_value();
    case host::kCollectionKind:
        return kCollectionNames.find(name).has_value();
    case host::kCommandKind:
        return kCommandNames.find(name).has_value();
    case host::kRefreshRelationKind:
    case host::kUnitRelationKind: {
        const auto row = kRelationNames.find(name);
        return row && relations::kRelations[*row].kind == kind;
    }
    default:
        return false;
    }
}

// The element `index` of the array `array`, if it has one (a copy, not a pointer: with the
// undefined-behaviour sanitizer's null checks GCC cannot compare an address with null at
// compile time).
consteval std::optional<arrays::Element> elementOf(std::u16string_view array, std::int16_t index) {
    const auto row = kArrayNames.find(array);
    if (!row) {
        return std::nullopt;
    }
    for (const arrays::Element& e : arrays::kArrays[*row].elements) {
        if (e.index == index) {
            return e;
        }
    }
    return std::nullopt;
}

// Whether the collection `collection` has the member `member`.
consteval bool hasMember(std::u16string_view collection, std::u16string_view member) {
    const auto row = kCollectionNames.find(collection);
    if (!row) {
        return false;
    }
    for (const arrays::Member& m : arrays::kCollections[*row].members) {
        if (m.name == member) {
            return true;
        }
    }
    return false;
}

// The position of the command of that number in the command table, if there is one. (A
// position, not a pointer: with the undefined-behaviour sanitizer's null checks GCC cannot
// compare an address with null at compile time.)
consteval std::optional<std::size_t> commandNumbered(std::int16_t number) {
    for (std::size_t i = 0; i < commands::kCommands.size(); ++i) {
        if (commands::kCommands[i].number == number) {
            return i;
        }
    }
    return std::nullopt;
}

// Whether command `command` has the transaction `transaction`.
consteval bool hasTransaction(std::int16_t command, std::int16_t transaction) {
    const auto row = commandNumbered(command);
    if (!row) {
        return false;
    }
    for (const commands::TransactionRow& t : commands::kCommands[*row].transactions) {
        if (t.number == transaction) {
            return true;
        }
    }
    return false;
}

// The checks fail on a command the component does not define and a transaction it lacks.
static_assert(!hasTransaction(39, 0) && hasTransaction(38, 0));
static_assert(!hasTransaction(144, 5) && hasTransaction(144, 4));

} // namespace dd::registry
