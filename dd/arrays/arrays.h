// The device's item arrays and collections: registration and contents.
#pragma once

#include <string_view>

#include "dd/common/call.h"

namespace dd::arrays {

void RegisterArrays(const InitCall& call);
void RegisterCollections(const InitCall& call);
// Fill `obj` when `name` is a registered array or collection; else leave it.
void ComputeArray(const ComputeCall& call, std::u16string_view name,
                  const host::Ref<host::Object>& obj);
void ComputeCollection(const ComputeCall& call, std::u16string_view name,
                       const host::Ref<host::Object>& obj);

} // namespace dd::arrays
