// What every registration, builder and method body is called with: the host's component
// library, the host objects of the call and the component's settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"

namespace dd {

// The unlock code the pre-download hook writes is the device's factory code unless a setting
// says otherwise. security_locking holds 0 to 9990 as codes that leave the device writable;
// 9999 locks it for good, so only 0 to 9990 are unlock codes.
inline constexpr std::int32_t kFactoryUnlockCode = 562;
inline constexpr std::int32_t kHighestUnlockCode = 9990;
constexpr bool isUnlockCode(std::int64_t code) {
    return code >= 0 && code <= kHighestUnlockCode;
}

// The component's settings.
struct Settings {
    Settings() = default;
    explicit Settings(std::int32_t code) : unlockCode(code) {}

    std::int32_t unlockCode = kFactoryUnlockCode;
    // Non-empty when a configured unlock code was refused and the factory code is used
    // instead: the pre-download hook sends this text to the host's error sink before it
    // unlocks, so that the fallback is visible.
    std::u16string unlockCodeNotice;
};

// Settings with `code` as the unlock code when it is one, else with the factory code and a
// notice naming `origin` (where the refused value came from) and the value.
Settings withUnlockCode(std::int64_t code, std::u16string_view origin);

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
