// One entry of an enumeration: its value, description and help (localized texts; "" where
// the definition gives none).
#pragma once

#include <cstdint>
#include <string_view>

namespace dd::variables {

struct EnumEntry {
    std::int32_t value = 0;
    std::u16string_view description;
    std::u16string_view help;
};

} // namespace dd::variables
