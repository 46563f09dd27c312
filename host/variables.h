// Host objects of variables: the variable, its type, enumeration and bit-enumeration
// entries with their status and output classes, class sets and index lists. The interfaces
// are declared from host/contract/variables.def.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/contract.h"
#include "host/shared.h"

namespace host {

#define HOST_FAMILY "host/contract/variables.def"
#include "host/declare_interfaces.inc"

// Codes of VariableType.TypeCode.
enum TypeCode : std::int32_t {
    kFloat = 0,
    kUnsignedInteger = 3,
    kEnumerated = 4,
    kBitEnumerated = 5,
    kIndex = 6,
    kPackedAscii = 8,
    kDate = 11,
};

// Codes of Variable.Handling.
enum HandlingCode : std::int32_t { kWriteHandling = 0, kReadHandling = 1 };

} // namespace host
