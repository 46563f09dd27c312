// What a value given on the command line may be. A value the host holds (--set: what the
// device reported) may be anything the variable can hold at all, by its type and size. A
// value the user enters (an answer at a prompt, a write) is also checked against the
// variable's enumeration and its min/max ranges, as a host's entry dialog does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "substitute/host.h"

namespace tool {

// The value typed for the host's cache, or the rule it breaks.
struct CheckedValue {
    std::optional<host::Variant> value;
    std::string rule; // when refused: what the variable takes, e.g. "an integer from 0 to 255"
};

enum class ValueUse { held, entered };

// `text` as a value of variable `name`; throws UsageError when there is no such variable.
CheckedValue checkValue(substitute::Host& host, const std::u16string& name, std::string_view text,
                        ValueUse use);

// A value for a Single the method itself keeps (the entry of a local value).
CheckedValue checkSingle(std::string_view text);

} // namespace tool
