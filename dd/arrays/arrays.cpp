#include "dd/arrays/arrays.h"

#include <array>

#include "dd/common/name_index.h"
#include "dd/common/registration.h"

namespace dd::arrays {

namespace {
struct Row {
    std::u16string_view name;
};
constexpr std::array<Row, 0> kArrays{};
constexpr std::array<Row, 0> kCollections{};
constexpr auto kArrayIndex = indexByName(kArrays);
constexpr auto kCollectionIndex = indexByName(kCollections);
} // namespace

void RegisterArrays(const InitCall& call) {
    for (const Row& row : kArrays) {
        registerItem<host::ItemArray>(call, row.name, host::kItemArrayKind);
    }
}

void RegisterCollections(const InitCall& call) {
    for (const Row& row : kCollections) {
        registerItem<host::ItemCollection>(call, row.name, host::kCollectionKind);
    }
}

void ComputeArray(const ComputeCall& /*call*/, std::u16string_view name,
                  const host::Ref<host::Object>& /*obj*/) {
    if (!kArrayIndex.find(name)) {
        return;
    }
}

void ComputeCollection(const ComputeCall& /*call*/, std::u16string_view name,
                       const host::Ref<host::Object>& /*obj*/) {
    if (!kCollectionIndex.find(name)) {
        return;
    }
}

} // namespace dd::arrays
