/*
 * Resolves a RunTimeReference into the ItemRef it reaches at the moment of the call. resolve
 * builds a fresh ItemRef from the reference's name and kind. By its reach, it either returns that
 * ItemRef as is or walks the Kernel to an array element, a member of an array element, or a member
 * of a collection. Lookups that may fail report through the model's error sink, prefixed by the
 * reference's position, and yield Nothing. A Nothing from GetArray, GetCollection or a
 * collection's member throws a pointer error instead.
 */
#include "dd/common/run_time_reference.h"

#include <string>

#include "dd/common/device_state.h"
#include "dd/common/registration.h"

namespace dd {

namespace {

constexpr std::u16string_view kEvaluatesToNothing = u": reference evaluates to Nothing";
constexpr std::u16string_view kMustBeVariable = u": reference must evaluate to variable";
constexpr std::u16string_view kMustBeMenuTarget =
    u": reference must evaluate to variables, menus, edit displays, or methods ";

// Returns a non-null object unchanged; on Nothing it throws a pointer error naming the Kernel call
// and the item, for example "Kernel.GetArray returned Nothing for " followed by the name.
template <class T>
host::Ref<T> present(host::Ref<T> object, std::u16string_view call, std::u16string_view name) {
    if (!object) {
        throw host::Error(host::kPointerError,
                          std::u16string(call) + u" returned Nothing for " + std::u16string(name));
    }
    return object;
}

// The problem strings begin with a colon, so position P gives "P: reference evaluates to Nothing".
void report(const ComputeCall& call, const RunTimeReference& reference,
            std::u16string_view problem) {
    call.model->get_ErrorSink()->ReportError(std::u16string(reference.position) +
                                             std::u16string(problem));
}

// Only element-member references reach this check; MenuTarget accepts four kinds, Variable only
// one.
bool admits(MemberKinds kinds, std::int32_t kind) {
    switch (kinds) {
    case MemberKinds::Variable:
        return kind == host::kVariableKind;
    case MemberKinds::MenuTarget:
        return kind == host::kVariableKind || kind == host::kMenuKind ||
               kind == host::kEditDisplayKind || kind == host::kMethodKind;
    }
    // Reached only for a value outside the enumerators, which then admits no kind.
    return false;
}

// The element the reference selects, or Nothing. An index variable is read after the array's
// definition is fetched and before the element is looked up.
host::Ref<host::ItemDefinition> arrayElement(const ComputeCall& call,
                                             const RunTimeReference& reference,
                                             const host::Ref<host::ItemRef>& start) {
    const host::Ref<host::ItemDefinition> array =
        present(call.kernel->GetArray(start), u"Kernel.GetArray", reference.name)->get_Definition();
    // A named index variable wins over the literal index. It is read through DeviceState after
    // GetArray, so a missing array throws before the variable is read.
    const host::Variant index = reference.indexVariable.empty()
                                    ? host::Variant(reference.index)
                                    : DeviceState(call).current(reference.indexVariable);
    return call.kernel->GetArrayElement(array->get_AsArray(), index);
}

host::Ref<host::ItemRef> resolveArrayElement(const ComputeCall& call,
                                             const RunTimeReference& reference,
                                             const host::Ref<host::ItemRef>& start) {
    const host::Ref<host::ItemDefinition> found = arrayElement(call, reference, start);
    if (!found) {
        report(call, reference, kEvaluatesToNothing);
        return nullptr;
    }
    return found->get_Ref();
}

// A missing element is reported once for the element and once more for the member that
// could not be looked up.
host::Ref<host::ItemRef> resolveElementMember(const ComputeCall& call,
                                              const RunTimeReference& reference,
                                              const host::Ref<host::ItemRef>& start) {
    // held is reused for the element and then its member, so the second check sees both a missing
    // element and a missing member.
    host::Ref<host::ItemDefinition> held = arrayElement(call, reference, start);
    if (!held) {
        report(call, reference, kEvaluatesToNothing);
    } else {
        held = call.kernel->GetCollectionMember(held->get_AsCollection(),
                                                host::Variant(reference.member));
    }
    if (!held) {
        report(call, reference, kEvaluatesToNothing);
        return nullptr;
    }
    host::Ref<host::ItemRef> target = held->get_Ref();
    // The message follows memberKinds, so a Variable reference that reaches a menu reports
    // kMustBeVariable.
    if (!admits(reference.memberKinds, target->get_Kind())) {
        report(call, reference,
               reference.memberKinds == MemberKinds::Variable ? kMustBeVariable
                                                              : kMustBeMenuTarget);
        return nullptr;
    }
    return target;
}

// The collection and its members are the component's own definitions, so a Nothing here is
// a failure of the host and ends the member.
host::Ref<host::ItemRef> resolveCollectionMember(const ComputeCall& call,
                                                 const RunTimeReference& reference,
                                                 const host::Ref<host::ItemRef>& start) {
    const host::Ref<host::ItemCollection> collection =
        present(call.kernel->GetCollection(start), u"Kernel.GetCollection", reference.name);
    // The member's diagnostic name joins collection and member with a dot, as "name.member".
    const host::Ref<host::ItemDefinition> found =
        present(call.kernel->GetCollectionMember(collection->get_Definition()->get_AsCollection(),
                                                 host::Variant(reference.member)),
                u"Kernel.GetCollectionMember",
                std::u16string(reference.name) + u"." + std::u16string(reference.member));
    return found->get_Ref();
}

} // namespace

host::Ref<host::ItemRef> resolve(const ComputeCall& call, const RunTimeReference& reference) {
    // A fresh ItemRef is built for every reach; Direct returns it without asking the Kernel
    // whether the item exists.
    host::Ref<host::ItemRef> start = newRef(call.library, reference.name, reference.kind);
    switch (reference.reach) {
    case Reach::Direct:
        return start;
    case Reach::ArrayElement:
        return resolveArrayElement(call, reference, start);
    case Reach::ElementMember:
        return resolveElementMember(call, reference, start);
    case Reach::CollectionMember:
        return resolveCollectionMember(call, reference, start);
    }
    // Reached only for a reach outside the enumerators; the named item is returned unresolved.
    return start;
}

} // namespace dd
