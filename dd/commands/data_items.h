// The data items of a request or reply: constant bytes, variables, members of the dynamic
// variables' collections, and elements of an item array picked by an index variable. The
// last two are resolved through the Kernel while the definition is built.
#pragma once

#include <cstdint>
#include <string_view>

#include "dd/common/call.h"

namespace dd::commands {

enum class Source : std::uint8_t { Constant, Variable, Member, Indexed };

// Flags of a reference item: INFO, and INDEX (the item selects the array element that later
// items of the transaction carry). Every index item of this device is also informational.
enum Flags : std::uint8_t { kNoFlags = 0, kInfo = 1, kIndexInfo = 3 };

struct DataItemRow {
    Source source;
    // The variable; the member name; or the item array of an indexed reference.
    std::u16string_view name;
    // The byte of a constant, or the element of the dynamic variables.
    std::int16_t number;
    // The variable whose current value is the index of an indexed reference.
    std::u16string_view indexVariable;
    // Where the reference stands in the device description; opens its diagnostics.
    std::u16string_view position;
    std::int32_t mask;
    Flags flags;
};

constexpr DataItemRow constant(std::int16_t value) {
    return {Source::Constant, {}, value, {}, {}, 0, kNoFlags};
}

constexpr DataItemRow variable(std::u16string_view name, Flags flags = kNoFlags) {
    return {Source::Variable, name, 0, {}, {}, 0, flags};
}

// A variable that takes only some bits of a byte it shares with its neighbour.
constexpr DataItemRow masked(std::u16string_view name, std::int32_t mask) {
    return {Source::Variable, name, 0, {}, {}, mask, kNoFlags};
}

// Member `member` of element `element` of the item array of dynamic variables.
constexpr DataItemRow member(std::int16_t element, std::u16string_view member,
                             std::u16string_view position) {
    return {Source::Member, member, element, {}, position, 0, kNoFlags};
}

// The element of `array` whose index is the current value of `indexVariable`.
constexpr DataItemRow indexed(std::u16string_view array, std::u16string_view indexVariable,
                              std::u16string_view position, Flags flags = kNoFlags) {
    return {Source::Indexed, array, 0, indexVariable, position, 0, flags};
}

// Makes the host's data item for one row, resolving its reference now. A reference that does
// not resolve is reported to the error sink and leaves the item with a null Ref.
host::Ref<host::DataItem> makeDataItem(const ComputeCall& call, const DataItemRow& row);

} // namespace dd::commands
