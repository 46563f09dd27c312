/*
 * Passes each row of kRelations to registerItem as a host unit relation or refresh relation, and
 * fills a host relation object with item references built from the variable names of the row whose
 * name and kind match. Rows are found by name through an index built at compile time, and a
 * compile-time check rejects rows whose fields do not fit their kind.
 */
#include "dd/relations/relations.h"

#include "dd/common/name_index.h"
#include "dd/common/registration.h"
#include "dd/relations/relation_table.h"

namespace dd::relations {

namespace {

constexpr auto kIndex = indexByName(kRelations);

// Holds when, for each row, the kind is kUnit or kRefresh, a unit row names a unit and watches
// nothing, a refresh row names no unit and watches at least one variable, and every row has at
// least one member; a refresh row with an empty watched list makes it false.
consteval bool rowsAreConsistent() {
    for (const RelationRow& row : kRelations) {
        const bool unit = row.kind == kUnit;
        if ((row.kind != kUnit && row.kind != kRefresh) || unit == row.unit.empty() ||
            unit != (row.watched.size() == 0) || row.members.size() == 0) {
            return false;
        }
    }
    return true;
}
static_assert(rowsAreConsistent(), "a relation row does not fit its kind");

// The row of a relation of that kind, or nothing: a relation of the other kind is no match.
const RelationRow* find(std::u16string_view name, host::ItemKind kind) {
    const auto row = kIndex.find(name);
    // A name found under the other kind yields null, so the Compute functions below leave obj as
    // it was.
    return row && kRelations[*row].kind == kind ? &kRelations[*row] : nullptr;
}

// Appends a new ItemRef per variable, each to the list the relation holds at that moment.
template <class Relation, class List>
void addVariables(host::Library& library, Relation& relation, List list,
                  std::initializer_list<std::u16string_view> names) {
    for (const std::u16string_view name : names) {
        const host::Ref<host::ItemRef> ref = newRef(library, name, host::kVariableKind);
        (relation.*list)()->Add(ref);
    }
}

} // namespace

void Register(const InitCall& call) {
    for (const RelationRow& row : kRelations) {
        // The compile-time check allows only two kinds, so every row that is not a unit row
        // registers as a refresh relation.
        if (row.kind == kUnit) {
            registerItem<host::UnitRelation>(call, row.name, row.kind, &call.relationList);
        } else {
            registerItem<host::RefreshRelation>(call, row.name, row.kind, &call.relationList);
        }
    }
}

void ComputeRefresh(const ComputeCall& call, std::u16string_view name,
                    const host::Ref<host::Object>& obj) {
    const RelationRow* row = find(name, kRefresh);
    if (row == nullptr) {
        return;
    }
    const auto relation = host::require<host::RefreshRelation>(obj, "Obj");
    // The new list must be installed before addVariables runs, because it reaches the list through
    // the getter for each name it adds.
    relation->putref_UpdateItems(call.library.create<host::ItemRefList>());
    addVariables(call.library, *relation, &host::RefreshRelation::get_UpdateItems, row->members);
    relation->putref_WatchItems(call.library.create<host::ItemRefList>());
    addVariables(call.library, *relation, &host::RefreshRelation::get_WatchItems, row->watched);
}

void ComputeUnit(const ComputeCall& call, std::u16string_view name,
                 const host::Ref<host::Object>& obj) {
    const RelationRow* row = find(name, kUnit);
    if (row == nullptr) {
        return;
    }
    const auto relation = host::require<host::UnitRelation>(obj, "Obj");
    relation->putref_UnitItem(newRef(call.library, row->unit, host::kVariableKind));
    relation->putref_DependentItems(call.library.create<host::ItemRefList>());
    addVariables(call.library, *relation, &host::UnitRelation::get_DependentItems, row->members);
}

} // namespace dd::relations
