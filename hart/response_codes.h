// The meanings HART gives response codes in every command. A command's definition may give a
// code a text of its own (8 "Set to nearest possible value" in one command, "Update in
// progress" in another); a code it does not list still means what HART says it means.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hart {

struct UniversalResponse {
    std::uint8_t code;
    std::string_view text;
};

// clang-format off
inline constexpr UniversalResponse kUniversalResponses[] = {
    {0,  "Success"},
    {2,  "Invalid selection"},
    {3,  "Passed parameter too large"},
    {4,  "Passed parameter too small"},
    {5,  "Too few data bytes received"},
    {6,  "Device-specific command error"},
    {7,  "In write protect mode"},
    {16, "Access restricted"},
    {32, "Device is busy"},
    {33, "Delayed response initiated"},
    {34, "Delayed response running"},
    {35, "Delayed response dead"},
    {36, "Delayed response conflict"},
    {64, "Command not implemented"},
};
// clang-format on

// The universal meaning of a response code, where HART gives it one.
constexpr std::optional<std::string_view> universalResponse(std::uint8_t code) {
    for (const auto& r : kUniversalResponses) {
        if (r.code == code) {
            return r.text;
        }
    }
    return std::nullopt;
}

} // namespace hart
