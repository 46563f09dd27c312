/*
 * Ties the kVariables table to the host: Register registers every row as a host Variable, while
 * Compute and ComputeValidity find a row by name and fill or validate the host object, ignoring
 * unknown names.
 */
#include "dd/variables/variables.h"

#include "dd/common/name_index.h"
#include "dd/common/registration.h"
#include "dd/variables/builder.h"
#include "dd/variables/variable_table.h"

namespace dd::variables {

namespace {
// An index over kVariables built at compile time; find yields a position that is then passed to
// kVariables.at.
constexpr auto kByName = indexByName(kVariables);
} // namespace

std::span<const Row> rows() {
    return kVariables;
}

void Register(const InitCall& call) {
    for (const Row& row : kVariables) {
        registerItem<host::Variable>(call, row.name, host::kVariableKind);
    }
}

void Compute(const ComputeCall& call, std::u16string_view name,
             const host::Ref<host::Object>& obj) {
    const auto row = kByName.find(name);
    if (!row) {
        return;
    }
    buildVariable(call, kVariables.at(*row), host::require<host::Variable>(obj, "Obj"));
}

void ComputeValidity(const ComputeCall& call, std::u16string_view name,
                     const host::Ref<host::Object>& obj) {
    const auto row = kByName.find(name);
    if (!row) {
        return;
    }
    applyValidity(call, kVariables.at(*row), host::require<host::Variable>(obj, "Obj"));
}

} // namespace dd::variables
