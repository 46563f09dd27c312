// Host-supplied values of any type for the fuzz targets: every variant kind, with NaN,
// infinities, huge numbers, texts (numeric or not), Null, Empty, arrays and Nothing.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <limits>
#include <string>

#include "host/variant.h"

namespace fuzz {

// Each byte becomes one UTF-16 unit in the range 0 to 255, so the text has at most `max` units.
// For example, the bytes "12" give u"12", a numeric text, and a byte 0xE9 gives the unit U+00E9.
inline std::u16string consumeText(FuzzedDataProvider& in, std::size_t max = 16) {
    std::u16string out;
    const std::string bytes = in.ConsumeRandomLengthString(max);
    for (const char c : bytes) {
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    // The bool is consumed before the emptiness test, so the input is read the same way whether or
    // not the text is empty. An empty text stays empty because there is no unit to overwrite.
    if (in.ConsumeBool() && !out.empty()) {
        out.back() = static_cast<char16_t>(0xD800); // a lone surrogate
    }
    return out;
}

inline double consumeNumber(FuzzedDataProvider& in) {
    // Selectors 4 and 5 both fall to the default branch, which yields arbitrary doubles, huge ones
    // included. Selector 3 gives a small whole number from -3 to 300.
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    case 2:
        return -std::numeric_limits<double>::infinity();
    case 3:
        return in.ConsumeIntegralInRange(-3, 300);
    default:
        return in.ConsumeFloatingPoint<double>();
    }
}

inline host::Variant consumeVariant(FuzzedDataProvider& in) {
    // There are twelve selectors, 0 to 11, one per variant kind. Only selector 11 reaches the
    // default branch.
    switch (in.ConsumeIntegralInRange(0, 11)) {
    case 0:
        return host::Empty{};
    case 1:
        return host::Null{};
    case 2:
        return in.ConsumeIntegral<std::int16_t>();
    case 3:
        return in.ConsumeIntegral<std::int32_t>();
    case 4:
        return in.ConsumeIntegral<std::uint8_t>();
    case 5:
        return static_cast<float>(consumeNumber(in));
    case 6:
        return consumeNumber(in);
    case 7:
        return in.ConsumeBool();
    case 8:
        return consumeText(in);
    case 9:
        return host::Ref<host::Object>();
    case 10: {
        // The array holds 0 to 4 items, so an empty array is one of the possible values.
        host::ArrayI4 items(in.ConsumeIntegralInRange<std::size_t>(0, 4));
        for (auto& item : items) {
            item = in.ConsumeIntegral<std::int32_t>();
        }
        return items;
    }
    default:
        return in.ConsumeIntegralInRange(0, 255); // a plausible code
    }
}

} // namespace fuzz
