// The device's methods: registration, attributes, validity and bodies.
#pragma once

#include <string>
#include <string_view>

#include "dd/common/call.h"

namespace dd::methods {

void Register(const InitCall& call);
// Fills `obj` (the host's Method) when `name` is a registered method; else leaves it.
void Compute(const ComputeCall& call, std::u16string_view name, const host::Ref<host::Object>& obj);
// Runs the method's validity step (which leaves `obj` as it is) when `name` is registered.
void ComputeValidity(const ComputeCall& call, std::u16string_view name,
                     const host::Ref<host::Object>& obj);
// Runs the body of the method called `name`; does nothing for any other name.
void Execute(const ComputeCall& call, const std::u16string& name,
             const host::Ref<host::Object>& obj, VariantBool& inAbort);

} // namespace dd::methods
