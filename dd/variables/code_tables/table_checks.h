// Compile-time checks shared by the code tables, and the four reserved rows that end most of
// them (values 250 to 253 of the HART common tables).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "dd/variables/enum_entry.h"

namespace dd::variables {

// Values strictly ascending: in value order and no value twice.
template <std::size_t N>
constexpr bool valuesStrictlyAscending(const std::array<EnumEntry, N>& table) {
    for (std::size_t i = 1; i < N; ++i) {
        if (table[i - 1].value >= table[i].value) {
            return false;
        }
    }
    return true;
}

// Every code table is an ENUMERATED of one byte.
template <std::size_t N> constexpr bool valuesFitOneByte(const std::array<EnumEntry, N>& table) {
    for (const EnumEntry& entry : table) {
        if (entry.value < 0 || entry.value > 255) {
            return false;
        }
    }
    return true;
}

// The default value must be one of the table's entries.
template <std::size_t N>
constexpr bool hasValue(const std::array<EnumEntry, N>& table, std::int32_t value) {
    for (const EnumEntry& entry : table) {
        if (entry.value == value) {
            return true;
        }
    }
    return false;
}

// Whether `table` is a code table with default `defaultValue`: every row written (a std::array
// declared with more rows than it lists ends in rows without a text), values strictly
// ascending and of one byte, and the default one of its values. Every code table is checked
// with this one function.
template <std::size_t N>
consteval bool isCodeTable(const std::array<EnumEntry, N>& table, std::int32_t defaultValue) {
    for (const EnumEntry& entry : table) {
        if (entry.description.empty()) {
            return false;
        }
    }
    return valuesStrictlyAscending(table) && valuesFitOneByte(table) &&
           hasValue(table, defaultValue);
}

// The check fails on a row missing at the end, values out of order, a value beyond one byte
// and a default that is no entry.
namespace code_table_check {
inline constexpr std::array<EnumEntry, 2> kGood{
    {{1, u"one", u""}, {2, u"two", u""}}
};
static_assert(isCodeTable(kGood, 2));
static_assert(!isCodeTable(
    std::array<EnumEntry, 3>{
        {{1, u"one", u""}, {2, u"two", u""}}
},
    2));
static_assert(!isCodeTable(
    std::array<EnumEntry, 2>{
        {{2, u"two", u""}, {1, u"one", u""}}
},
    2));
static_assert(!isCodeTable(
    std::array<EnumEntry, 2>{
        {{1, u"one", u""}, {256, u"many", u""}}
},
    1));
static_assert(!isCodeTable(kGood, 3));
} // namespace code_table_check

// Reserved codes shared by the common tables; each carries French, German and "kt".
inline constexpr std::u16string_view kNotUsedText =
    u"Not used|fr|Non utilisé|de|Nicht benutzt|kt|misiyou";
inline constexpr std::u16string_view kNoneText = u"None|fr|Aucun|de|Keine|kt|nasi";
inline constexpr std::u16string_view kUnknownText = u"Unknown|fr|Inconnu|de|Unbekannt|kt|humei";
inline constexpr std::u16string_view kSpecialText = u"Spcl|fr|Spécial|de|Spezial|kt|tokusyu";

} // namespace dd::variables
