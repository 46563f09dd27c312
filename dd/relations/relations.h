// The device's refresh and unit relations: registration and member lists.
#pragma once

#include <string_view>

#include "dd/common/call.h"

namespace dd::relations {

void Register(const InitCall& call);
// Fill `obj` when `name` is a registered relation of that kind; else leave it.
void ComputeRefresh(const ComputeCall& call, std::u16string_view name,
                    const host::Ref<host::Object>& obj);
void ComputeUnit(const ComputeCall& call, std::u16string_view name,
                 const host::Ref<host::Object>& obj);

} // namespace dd::relations
