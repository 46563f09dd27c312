// One row of the variable table: everything the common builder needs to fill a host Variable,
// with the conditional parts as small named functions that read the device state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "dd/common/device_state.h"
#include "dd/variables/enum_entry.h"
#include "host/variables.h"

namespace dd::variables {

// Class flags of a variable as a mask: bit c stands for Classes.Flag(c).
using ClassMask = std::uint16_t;
inline constexpr ClassMask kClass0 = 1U << 0U;
inline constexpr ClassMask kHart = 1U << 7U;
inline constexpr ClassMask kDevice = 1U << 8U;
inline constexpr ClassMask kDynamic = 1U << 9U;
inline constexpr ClassMask kDiagnostic = 1U << 10U;
inline constexpr ClassMask kClass11 = 1U << 11U;
inline constexpr ClassMask kLocal = 1U << 12U;
// ClearClasses resets the codes 0 to 12.
inline constexpr std::int32_t kClassCodes = 13;

// Status classes of a bit as a mask: bit c stands for StatusClasses.Flag(c).
using StatusMask = std::uint16_t;
inline constexpr StatusMask kHardware = 1U << 0U;
inline constexpr StatusMask kSoftware = 1U << 1U;
inline constexpr StatusMask kData = 1U << 4U;
inline constexpr StatusMask kMisc = 1U << 5U;
inline constexpr StatusMask kState = 1U << 7U;
inline constexpr StatusMask kSelfCorrecting = 1U << 8U;
inline constexpr StatusMask kCorrectable = 1U << 9U;
inline constexpr StatusMask kMore = 1U << 13U;
inline constexpr StatusMask kIgnoreInTemporaryMaster = 1U << 15U;

enum class Handling : std::uint8_t { NotSet, Read, Write, ReadWrite };

// A range bound with the variant subtype the host receives: whole numbers as 16-bit
// integers, fractions as doubles.
struct Bound {
    enum class Kind : std::uint8_t { None, I2, R8 };
    Kind kind = Kind::None;
    double value = 0;
};
constexpr Bound i2(std::int16_t v) {
    return {Bound::Kind::I2, static_cast<double>(v)};
}
constexpr Bound r8(double v) {
    return {Bound::Kind::R8, v};
}

struct Range {
    Bound min;
    Bound max;
};

// One output class of a status bit: OutputKind, then Flag(0) (manual) and Flag(1) (bad).
struct OutputClassRow {
    std::int32_t kind = 0;
    bool manual = false;
    bool bad = false;
};
inline constexpr std::int32_t kDynamicVariablesOutput = 0;
inline constexpr std::int32_t kAnalogOutput = 2;

struct BitEntry {
    std::int32_t mask = 0;
    // Empty where the row's describedBy code table supplies the text.
    std::u16string_view description;
    StatusMask statusClasses = 0;
    std::span<const OutputClassRow> outputs;
};

// Receives the entries that a conditional enumeration selects, one at a time, so that the
// reads of the device state and the additions reach the host in the order of the definition.
class EntrySink {
  public:
    EntrySink() = default;
    EntrySink(const EntrySink&) = delete;
    EntrySink& operator=(const EntrySink&) = delete;
    virtual ~EntrySink() = default;
    virtual void add(const EnumEntry& entry) = 0;
    void addAll(std::span<const EnumEntry> entries) {
        for (const EnumEntry& e : entries) {
            add(e);
        }
    }
};

struct Row {
    std::u16string_view name;
    std::int32_t type = host::kFloat;
    std::int16_t size = 0; // 0: no Size call (FLOAT)
    ClassMask classes = 0;
    Handling handling = Handling::NotSet;
    std::optional<std::u16string_view> label;
    std::optional<std::u16string_view> help;
    std::optional<std::u16string_view> display;
    std::optional<std::u16string_view> edit;
    // 0: at most one unnumbered range (index 0); n: ranges 1 to n.
    std::int16_t rangeCount = 0;
    std::array<Range, 2> ranges{};
    std::optional<std::int32_t> defaultValue;
    std::span<const EnumEntry> entries;
    std::span<const BitEntry> bits;
    // Code table whose entries describe the entries and bits that carry no text of their own.
    std::u16string_view describedBy;
    // Item array that an INDEX variable selects in.
    std::u16string_view indexes;
    std::optional<std::u16string_view> unit;
    std::optional<std::u16string_view> preEdit;
    std::optional<std::u16string_view> postEdit;
    std::optional<std::u16string_view> postRead;
    std::optional<std::u16string_view> postWrite;

    // Conditional parts, read from the device state at the moment of the call.
    ClassMask (*classesWhen)(DeviceState&) = nullptr;
    // With `handling` Read: whether write is set as well.
    Condition writableWhen = nullptr;
    std::u16string_view (*displayWhen)(DeviceState&) = nullptr;
    void (*entriesWhen)(DeviceState&, EntrySink&) = nullptr;
    std::optional<std::u16string_view> (*unitWhen)(DeviceState&) = nullptr;
    Condition validWhen = nullptr;
    bool neverValid = false;
};

} // namespace dd::variables
