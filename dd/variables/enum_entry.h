// One entry of an enumeration: its value, description and help (localized texts; "" where
// the definition gives none).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dd::variables {

struct EnumEntry {
    std::int32_t value = 0;
    std::u16string_view description;
    std::u16string_view help;
};

// Whether every entry is written with a text and a value of its own: a std::array declared with
// more entries than it lists ends in entries without a text.
template <std::size_t N>
consteval bool everyEntryDescribed(const std::array<EnumEntry, N>& entries) {
    for (std::size_t i = 0; i < N; ++i) {
        if (entries[i].description.empty()) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (entries[j].value == entries[i].value) {
                return false;
            }
        }
    }
    return true;
}

static_assert(!everyEntryDescribed(std::array<EnumEntry, 2>{{{1, u"one", u""}}}));
static_assert(!everyEntryDescribed(std::array<EnumEntry, 2>{
    {{1, u"one", u""}, {1, u"1", u""}}
}));

} // namespace dd::variables
