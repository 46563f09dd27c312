/*
 * Connects the method table to the host. Register registers each row's name as a method item.
 * Compute finds the row by name and sets its label, help and class flag on the host Method.
 * Execute runs the row's body. Both look names up in an index built at compile time and ignore
 * names the table does not list.
 */
#include "dd/methods/methods.h"

#include "dd/common/name_index.h"
#include "dd/common/registration.h"
#include "dd/methods/method_table.h"

namespace dd::methods {

namespace {

constexpr auto kIndex = indexByName(kMethods);

// The host's class set has the flags 0 to 10.
constexpr std::int32_t kClassFlags = 11;

void clearMethodClasses(const host::Ref<host::MethodClassSet>& classes) {
    for (std::int32_t flag = 0; flag < kClassFlags; ++flag) {
        classes->put_Flag(flag, false);
    }
}

void build(const MethodRow& row, const host::Ref<host::Object>& obj) {
    // A row with nothing to set returns here, before obj is required to be a Method.
    if (row.label.empty() && row.help.empty() && !row.classFlag) {
        return;
    }
    const auto method = host::require<host::Method>(obj, "Obj");
    if (!row.label.empty()) {
        method->put_Label(row.label);
    }
    if (!row.help.empty()) {
        method->put_Help(row.help);
    }
    if (row.classFlag) {
        const host::Ref<host::MethodClassSet> classes = method->get_Classes();
        // Clearing first means the row's flag ends as the only one set; for kResetFlagClass, flags
        // 0 to 10 become false and then flag 9 becomes true.
        clearMethodClasses(classes);
        classes->put_Flag(*row.classFlag, true);
    }
}

} // namespace

void Register(const InitCall& call) {
    for (const MethodRow& row : kMethods) {
        registerItem<host::Method>(call, row.name, host::kMethodKind);
    }
}

void Compute(const ComputeCall& /*call*/, std::u16string_view name,
             const host::Ref<host::Object>& obj) {
    if (const auto row = kIndex.find(name)) {
        build(kMethods[*row], obj);
    }
}

void ComputeValidity(const ComputeCall& /*call*/, std::u16string_view /*name*/,
                     const host::Ref<host::Object>& /*obj*/) {
    // No method computes a validity of its own: the host object keeps the flag it holds.
}

void Execute(const ComputeCall& call, const std::u16string& name,
             const host::Ref<host::Object>& obj, VariantBool& inAbort) {
    if (const auto row = kIndex.find(name)) {
        // Several rows share one body; the name passed in BodyCall lets the body tell which method
        // is running.
        kMethods[*row].body(BodyCall{call, name, obj, inAbort});
    }
}

} // namespace dd::methods
