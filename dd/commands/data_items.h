// The data items of a request or reply: constant bytes, variables, members of the dynamic
// variables' collections, and elements of an item array picked by an index variable. The
// last two are resolved through the Kernel while the definition is built.
#pragma once

#include <cstdint>
#include <string_view>

#include "dd/common/call.h"
#include "dd/common/run_time_reference.h"

namespace dd::commands {

// Flags of a reference item: INFO, and INDEX (the item selects the array element that later
// items of the transaction carry). Every index item of this device is also informational.
enum Flags : std::uint8_t { kNoFlags = 0, kInfo = 1, kIndexInfo = 3 };

inline constexpr std::u16string_view kDynamicVariables = u"dynamic_variables";

struct DataItemRow {
    bool isConstant = false;
    // The byte of a constant.
    std::int16_t constant = 0;
    // The item a reference carries: a variable named directly, or reached at run time.
    RunTimeReference reference{};
    std::int32_t mask = 0;
    Flags flags = kNoFlags;
};

constexpr DataItemRow constant(std::int16_t value) {
    return {.isConstant = true, .constant = value};
}

constexpr DataItemRow variable(std::u16string_view name, Flags flags = kNoFlags) {
    return {.reference = {.name = name}, .flags = flags};
}

// A variable that takes only some bits of a byte it shares with its neighbour.
constexpr DataItemRow masked(std::u16string_view name, std::int32_t mask) {
    return {.reference = {.name = name}, .mask = mask};
}

// Member `member` of element `element` of the item array of dynamic variables.
constexpr DataItemRow member(std::int16_t element, std::u16string_view member,
                             std::u16string_view position) {
    return {
        .reference = {.reach = Reach::ElementMember,
                      .name = kDynamicVariables,
                      .kind = host::kItemArrayKind,
                      .index = element,
                      .member = member,
                      .position = position}
    };
}

// The element of `array` whose index is the current value of `indexVariable`; its kind is
// not examined.
constexpr DataItemRow indexed(std::u16string_view array, std::u16string_view indexVariable,
                              std::u16string_view position, Flags flags = kNoFlags) {
    return {
        .reference = {.reach = Reach::ArrayElement,
                      .name = array,
                      .kind = host::kItemArrayKind,
                      .indexVariable = indexVariable,
                      .position = position},
        .flags = flags
    };
}

// Makes the host's data item for one row, resolving its reference now. A reference that does
// not resolve is reported to the error sink and leaves the item with a null Ref.
host::Ref<host::DataItem> makeDataItem(const ComputeCall& call, const DataItemRow& row);

} // namespace dd::commands
