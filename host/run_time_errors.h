// The run-time errors of the host's automation language, as an automation client receives
// them: 0x800A0000 | number (severity error, facility control). A host written in that language
// tests Err.Number against these numbers.
#pragma once

#include <cstdint>

namespace host {

enum class RunTimeError : std::uint16_t {
    InvalidProcedureCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    ObjectNotSet = 91,
    CannotCreateObject = 429,
    KeyAlreadyAssociated = 457,
    NoSuchPropertyOrMethod = 438,
};

constexpr std::int32_t runTimeError(RunTimeError number) noexcept {
    return static_cast<std::int32_t>(0x800A0000U | static_cast<std::uint16_t>(number));
}

// The number of a code made by runTimeError, or 0 for any other code.
constexpr std::uint16_t runTimeErrorNumber(std::int32_t code) noexcept {
    const auto bits = static_cast<std::uint32_t>(code);
    return (bits & 0xFFFF0000U) == 0x800A0000U ? static_cast<std::uint16_t>(bits & 0xFFFFU) : 0;
}

} // namespace host
