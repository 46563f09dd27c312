#include "dd/variables/variables.h"

#include <array>

#include "dd/common/name_index.h"
#include "dd/common/registration.h"

namespace dd::variables {

namespace {
struct Row {
    std::u16string_view name;
};
constexpr std::array<Row, 0> kRows{};
constexpr auto kIndex = indexByName(kRows);
} // namespace

void Register(const InitCall& call) {
    for (const Row& row : kRows) {
        registerItem<host::Variable>(call, row.name, host::kVariableKind);
    }
}

void Compute(const ComputeCall& /*call*/, std::u16string_view name,
             const host::Ref<host::Object>& /*obj*/) {
    if (!kIndex.find(name)) {
        return;
    }
}

void ComputeValidity(const ComputeCall& /*call*/, std::u16string_view name,
                     const host::Ref<host::Object>& /*obj*/) {
    if (!kIndex.find(name)) {
        return;
    }
}

} // namespace dd::variables
