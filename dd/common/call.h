// What every registration, builder and method body is called with: the host's component
// library, the host objects of the call and the component's settings.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace dd {

// The component's settings. The unlock code that the pre-download hook writes to the device
// is a setting rather than a constant in the code; 562 is the device's factory code.
struct Settings {
    std::int32_t unlockCode = 562;
};

// Arguments of the Init... members.
struct InitCall {
    host::Library& library;
    const host::Ref<host::ComponentModel>& model;
    const host::Ref<host::ItemList>& commandList;
    const host::Ref<host::ItemList>& relationList;
};

// Arguments of the Compute... members and of method bodies.
struct ComputeCall {
    host::Library& library;
    const Settings& settings;
    const host::Ref<host::Kernel>& kernel;
    const host::Ref<host::ComponentModel>& model;
};

// VARIANT_BOOL as the host passes it: True is -1.
using VariantBool = std::int16_t;
inline constexpr VariantBool kTrue = -1;
inline constexpr VariantBool kFalse = 0;

} // namespace dd
