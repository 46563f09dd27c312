// The device's variables: registration, definitions and validity.
#pragma once

#include <span>
#include <string_view>

#include "dd/common/call.h"

namespace dd::variables {

struct Row;

void Register(const InitCall& call);
// Fills `obj` (the host's Variable) when `name` is a registered variable; else leaves it.
void Compute(const ComputeCall& call, std::u16string_view name, const host::Ref<host::Object>& obj);
// Runs the variable's validity procedure when `name` is registered.
void ComputeValidity(const ComputeCall& call, std::u16string_view name,
                     const host::Ref<host::Object>& obj);

// The variable table in registration order.
std::span<const Row> rows();

} // namespace dd::variables
