/*
 * Sets the Ref of a host MenuItem from a menu Entry, starting from the ItemRef of the item the
 * entry names. resolveRunTimeReference dispatches on the entry's reach: Direct takes start as it
 * is, and the other reaches look the target up through the Kernel. Failed lookups report through
 * the error sink with the entry's position as prefix. A missing array, collection or collection
 * member throws a pointer error through present.
 */
#include "dd/menus/run_time_reference.h"

#include <string>
#include <string_view>

namespace dd::menus {

namespace {

constexpr std::u16string_view kEvaluatesToNothing = u": reference evaluates to Nothing";
constexpr std::u16string_view kMustBeMenuTarget =
    u": reference must evaluate to variables, menus, edit displays, or methods ";

template <class T>
host::Ref<T> present(host::Ref<T> object, std::u16string_view call, std::u16string_view name) {
    if (!object) {
        throw host::Error(host::kPointerError,
                          std::u16string(call) + u" returned Nothing for " + std::u16string(name));
    }
    return object;
}

// The position comes first, and the problem text, which starts with a colon, is appended directly.
void report(const ComputeCall& call, const Entry& entry, std::u16string_view what) {
    call.model->get_ErrorSink()->ReportError(std::u16string(entry.position) + std::u16string(what));
}

// Kinds a menu entry may designate: variable, menu, edit display, method.
bool isMenuTarget(std::int32_t kind) {
    return kind == host::kVariableKind || kind == host::kMenuKind ||
           kind == host::kEditDisplayKind || kind == host::kMethodKind;
}

// The element is looked up by the entry's literal index; a missing array throws, while a missing
// element comes back as Nothing.
host::Ref<host::ItemDefinition> arrayElement(const ComputeCall& call, const Entry& entry,
                                             const host::Ref<host::ItemRef>& start) {
    const host::Ref<host::ItemArray> array =
        present(call.kernel->GetArray(start), u"Kernel.GetArray", entry.target);
    return call.kernel->GetArrayElement(array->get_Definition()->get_AsArray(),
                                        host::Variant(entry.index));
}

void resolveArrayElement(const ComputeCall& call, const Entry& entry,
                         const host::Ref<host::ItemRef>& start, host::MenuItem& item) {
    const host::Ref<host::ItemDefinition> found = arrayElement(call, entry, start);
    // A missing element is reported and leaves whatever Ref the item already had, unlike the
    // element-member path, which clears it.
    if (!found) {
        report(call, entry, kEvaluatesToNothing);
        return;
    }
    item.putref_Ref(found->get_Ref());
}

// A missing element is reported once for the element and once more for the member that
// could not be looked up.
void resolveElementMember(const ComputeCall& call, const Entry& entry,
                          const host::Ref<host::ItemRef>& start, host::MenuItem& item) {
    // held holds the element and then its member, so one Nothing check below covers both lookups.
    host::Ref<host::ItemDefinition> held = arrayElement(call, entry, start);
    if (!held) {
        report(call, entry, kEvaluatesToNothing);
    } else {
        held =
            call.kernel->GetCollectionMember(held->get_AsCollection(), host::Variant(entry.member));
    }
    if (!held) {
        report(call, entry, kEvaluatesToNothing);
        item.putref_Ref(nullptr);
        return;
    }
    const host::Ref<host::ItemRef> target = held->get_Ref();
    // Only variables, menus, edit displays and methods may be targets; any other kind is reported
    // and the item's Ref is set to Nothing.
    if (!isMenuTarget(target->get_Kind())) {
        report(call, entry, kMustBeMenuTarget);
        item.putref_Ref(nullptr);
        return;
    }
    item.putref_Ref(target);
}

// The collection and its members are the component's own definitions, so a Nothing here is
// a failure of the host and ends the member.
void resolveCollectionMember(const ComputeCall& call, const Entry& entry,
                             const host::Ref<host::ItemRef>& start, host::MenuItem& item) {
    // The diagnostic names the member as target, a dot and member.
    const host::Ref<host::ItemCollection> collection =
        present(call.kernel->GetCollection(start), u"Kernel.GetCollection", entry.target);
    const host::Ref<host::ItemDefinition> found =
        present(call.kernel->GetCollectionMember(collection->get_Definition()->get_AsCollection(),
                                                 host::Variant(entry.member)),
                u"Kernel.GetCollectionMember",
                std::u16string(entry.target) + u"." + std::u16string(entry.member));
    item.putref_Ref(found->get_Ref());
}

} // namespace

void resolveRunTimeReference(const ComputeCall& call, const Entry& entry,
                             const host::Ref<host::ItemRef>& start, host::MenuItem& item) {
    // Each case sets the Ref at most once; a reach outside the enumerators leaves the item
    // unchanged.
    switch (entry.reach) {
    case Reach::ArrayElement:
        resolveArrayElement(call, entry, start, item);
        return;
    case Reach::ElementMember:
        resolveElementMember(call, entry, start, item);
        return;
    case Reach::CollectionMember:
        resolveCollectionMember(call, entry, start, item);
        return;
    case Reach::Direct:
        item.putref_Ref(start);
        return;
    }
}

} // namespace dd::menus
