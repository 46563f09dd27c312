// Compile-time checks that every name an item table uses is a registered item of the kind it
// is used as: the variables, menus and methods of menu entries, the arrays, elements and
// members that run-time references reach, the variables of command data items and relations,
// the items array elements and collection members designate, and the methods, code tables
// and arrays variables name. Nothing here runs; a wrong name stops the build with the
// failing check's message.
#include "dd/registry/registered_items.h"

namespace dd::registry {

namespace {

// A reference as a menu entry or a data item states it: the named item, and the element or
// member it reaches, exist. The kind of what a member designates is checked at run time.
consteval bool reaches(const RunTimeReference& r) {
    if (!isRegistered(r.name, r.kind)) {
        return false;
    }
    switch (r.reach) {
    case Reach::Direct:
        return true;
    case Reach::ArrayElement:
        // An element picked by an index variable: the variable exists and selects in an array.
        return r.indexVariable.empty() ? elementOf(r.name, r.index).has_value()
                                       : isRegistered(r.indexVariable, host::kVariableKind);
    case Reach::ElementMember: {
        const auto element = elementOf(r.name, r.index);
        return element && element->kind == host::kCollectionKind &&
               hasMember(element->target, r.member);
    }
    case Reach::CollectionMember:
        return hasMember(r.name, r.member);
    }
    return false;
}

template <class Items> consteval bool allReach(const Items& items) {
    for (const auto& item : items) {
        if (!item.isConstant && !reaches(item.reference)) {
            return false;
        }
    }
    return true;
}

consteval bool commandsReachTheirItems() {
    for (const commands::CommandRow& command : commands::kCommands) {
        for (const commands::TransactionRow& t : command.transactions) {
            if (!allReach(t.request) || !allReach(t.reply)) {
                return false;
            }
        }
    }
    return true;
}

consteval bool menuEntriesReachTheirItems() {
    for (const menus::MenuRow& menu : menus::kMenus) {
        for (const menus::Entry& entry : menu.entries) {
            if (!reaches(entry.target)) {
                return false;
            }
        }
    }
    return true;
}

consteval bool allVariables(std::initializer_list<std::u16string_view> names) {
    for (const std::u16string_view name : names) {
        if (!isRegistered(name, host::kVariableKind)) {
            return false;
        }
    }
    return true;
}

consteval bool relationsNameVariables() {
    for (const relations::RelationRow& row : relations::kRelations) {
        if (!allVariables(row.members) || !allVariables(row.watched) ||
            (!row.unit.empty() && !isRegistered(row.unit, host::kVariableKind))) {
            return false;
        }
    }
    return true;
}

consteval bool arraysAndCollectionsDesignateItems() {
    for (const arrays::ArrayRow& row : arrays::kArrays) {
        for (const arrays::Element& e : row.elements) {
            if (!isRegistered(e.target, e.kind)) {
                return false;
            }
        }
    }
    for (const arrays::CollectionRow& row : arrays::kCollections) {
        for (const arrays::Member& m : row.members) {
            if (!isRegistered(m.target, host::kVariableKind)) {
                return false;
            }
        }
    }
    return true;
}

consteval bool namedIfGiven(const std::optional<std::u16string_view>& name, host::ItemKind kind) {
    return !name || isRegistered(*name, kind);
}

// The actions a variable runs are methods; the table that describes its entries is a
// variable; the array an INDEX variable selects in is an array.
consteval bool variablesNameTheirItems() {
    for (const variables::Row& row : variables::kVariables) {
        if (!namedIfGiven(row.preEdit, host::kMethodKind) ||
            !namedIfGiven(row.postEdit, host::kMethodKind) ||
            !namedIfGiven(row.postRead, host::kMethodKind) ||
            !namedIfGiven(row.postWrite, host::kMethodKind) ||
            (!row.describedBy.empty() && !isRegistered(row.describedBy, host::kVariableKind)) ||
            (!row.indexes.empty() && !isRegistered(row.indexes, host::kItemArrayKind))) {
            return false;
        }
    }
    return true;
}

static_assert(commandsReachTheirItems(), "a command data item names no registered item");
static_assert(menuEntriesReachTheirItems(), "a menu entry names no registered item");
static_assert(relationsNameVariables(), "a relation names no registered variable");
static_assert(arraysAndCollectionsDesignateItems(), "an element or member names no item");
static_assert(variablesNameTheirItems(), "a variable names no registered method or table");

// The checks fail on wrong names: an item of another kind, an element the array does not have,
// a member the collection does not have, an index variable that is not registered.
static_assert(!isRegistered(u"CALIBRATION", host::kVariableKind) &&
              isRegistered(u"CALIBRATION", host::kMenuKind));
static_assert(!isRegistered(u"lin_unit_relation", host::kRefreshRelationKind) &&
              isRegistered(u"lin_unit_relation", host::kUnitRelationKind));
static_assert(!reaches(menus::elementOf(u"hart_var", 1, u"").target) &&
              reaches(menus::elementOf(u"hart_var", 0, u"").target));
static_assert(!reaches(menus::memberOf(u"DTMData", u"tag").target) &&
              reaches(menus::memberOf(u"DTMData", u"TAG").target));
static_assert(!reaches(commands::member(2, u"ANALOG_VALUE", u"").reference) &&
              reaches(commands::member(1, u"ANALOG_VALUE", u"").reference));
static_assert(!reaches(commands::indexed(u"format_table", u"format_index", u"").reference));

} // namespace

} // namespace dd::registry
