#include "dd/arrays/arrays.h"

#include <string>

#include "dd/arrays/array_table.h"
#include "dd/common/name_index.h"
#include "dd/common/registration.h"

namespace dd::arrays {

namespace {

constexpr auto kArrayIndex = indexByName(kArrays);
constexpr auto kCollectionIndex = indexByName(kCollections);

// An index occurs once per array; elements are found by index at run time.
consteval bool indicesUnique(const ArrayRow& row) {
    for (const auto* a = row.elements.begin(); a != row.elements.end(); ++a) {
        for (const auto* b = a + 1; b != row.elements.end(); ++b) {
            if (a->index == b->index) {
                return false;
            }
        }
    }
    return true;
}

// Commands reach a parameter's value and its unit through the same number, so both tables
// must hold the same numbers, each once.
consteval bool sameIndices(const ArrayRow& a, const ArrayRow& b) {
    if (a.elements.size() != b.elements.size() || !indicesUnique(a) || !indicesUnique(b)) {
        return false;
    }
    for (const Element& x : a.elements) {
        bool found = false;
        for (const Element& y : b.elements) {
            found = found || x.index == y.index;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

static_assert(indicesUnique(arrayNamed(u"dynamic_variables")));
static_assert(sameIndices(arrayNamed(u"variable_array_val"), arrayNamed(u"variable_array_unit")));
static_assert(arrayNamed(u"variable_array_val").elements.size() == 50);

// The checks fail on wrong tables: an index twice, tables of one size with other numbers, a
// number the index table does not hold. (IndexedParameter rests on isIndexed: naming
// Parameter{7} in a method's setIndex fails with "not an element of the index table".)
constexpr ArrayRow kIndexTwice{
    u"twice", {{P::gasket, u"gasket"}, {P::gasket, u"gasket"}}
};
constexpr ArrayRow kValues{
    u"values", {{P::gasket, u"gasket"}, {P::user_text, u"user_text"}}
};
constexpr ArrayRow kUnits{
    u"units", {{P::gasket, u"nul_unit"}, {P::fill_liquit, u"nul_unit"}}
};
static_assert(!indicesUnique(kIndexTwice));
static_assert(!sameIndices(kValues, kUnits) && sameIndices(kValues, kValues));
static_assert(!isIndexed(Parameter{7}) && isIndexed(P::gasket));

void fillArray(const ComputeCall& call, const ArrayRow& row, const host::Ref<host::Object>& obj) {
    const host::Ref<host::ItemArray> array = host::require<host::ItemArray>(obj, "Obj");
    array->putref_Elements(call.library.create<host::ArrayElementList>());
    for (const Element& e : row.elements) {
        const host::Ref<host::ArrayElement> element = call.library.create<host::ArrayElement>();
        element->put_Index(e.index);
        element->putref_Ref(newRef(call.library, e.target, e.kind));
        element->put_Description(e.description);
        element->put_Help(e.help);
        array->get_Elements()->Add(element, 0, 0);
    }
}

void fillCollection(const ComputeCall& call, const CollectionRow& row,
                    const host::Ref<host::Object>& obj) {
    const host::Ref<host::ItemCollection> collection =
        host::require<host::ItemCollection>(obj, "Obj");
    if (row.label) {
        collection->put_Label(*row.label);
    }
    collection->putref_Members(call.library.create<host::CollectionMemberList>());
    for (const Member& m : row.members) {
        const host::Ref<host::CollectionMember> member =
            call.library.create<host::CollectionMember>();
        member->put_MemberName(m.name);
        member->putref_Ref(newRef(call.library, m.target, host::kVariableKind));
        member->put_Description(m.description);
        member->put_Help(m.help);
        collection->get_Members()->Add(member);
    }
}

} // namespace

void RegisterArrays(const InitCall& call) {
    for (const ArrayRow& row : kArrays) {
        registerItem<host::ItemArray>(call, row.name, host::kItemArrayKind);
    }
}

void RegisterCollections(const InitCall& call) {
    for (const CollectionRow& row : kCollections) {
        registerItem<host::ItemCollection>(call, row.name, host::kCollectionKind);
    }
}

void ComputeArray(const ComputeCall& call, std::u16string_view name,
                  const host::Ref<host::Object>& obj) {
    if (const auto row = kArrayIndex.find(name)) {
        fillArray(call, kArrays[*row], obj);
    }
}

void ComputeCollection(const ComputeCall& call, std::u16string_view name,
                       const host::Ref<host::Object>& obj) {
    if (const auto row = kCollectionIndex.find(name)) {
        fillCollection(call, kCollections[*row], obj);
    }
}

} // namespace dd::arrays
