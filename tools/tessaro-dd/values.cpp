/*
 * Turns text from the command line into a typed value for one variable of the host's cache, or
 * into the rule that text breaks. checkValue looks up the freshly computed variable and picks a
 * converter by its type code: packed ASCII text, a Single, or otherwise an unsigned whole number
 * sized by the type. Only values the user enters then go through entryRule, which adds the
 * enumeration, bit-mask and min/max range checks. A refusal is a CheckedValue with no value, and
 * its rule text says what would be accepted.
 */
#include "values.h"

#include <cmath>
#include <limits>
#include <set>

#include "edge.h"
#include "session.h"

namespace tool {

namespace {

// Packed ASCII carries six bits per character: the codes 0x20 to 0x5F (blank, digits,
// upper-case letters and signs).
bool isPackedAscii(std::string_view text) {
    // Any character outside 0x20 to 0x5F fails, whether char is signed or not.
    for (const char c : text) {
        if (c < 0x20 || c > 0x5F) {
            return false;
        }
    }
    return true;
}

CheckedValue refused(std::string rule) {
    return {std::nullopt, std::move(rule)};
}

// Trims std::to_string's fixed six decimals for rule texts, e.g. 2.5 gives "2.500000" and then
// "2.5", and 3.0 gives "3." and then "3".
std::string number(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.ends_with('.')) {
        s.pop_back();
    }
    return s;
}

CheckedValue packedAscii(std::string_view text, std::int16_t size) {
    const std::string rule = "packed ASCII text of at most " + std::to_string(size) +
                             " characters (upper-case letters, digits, blank and the signs "
                             "!\"#$%&'()*+,-./:;<=>?@[\\]^_)";
    if (text.size() > static_cast<std::size_t>(size) || !isPackedAscii(text)) {
        return refused(rule);
    }
    return {host::Variant(host::fromUtf8(text)), rule};
}

CheckedValue single(std::string_view text) {
    const std::string rule = "a finite Single (a decimal number of at most 3.4028235e38 in "
                             "magnitude; no hex, inf or nan)";
    const auto v = parseDecimal(text);
    if (!v || std::fabs(*v) > double{std::numeric_limits<float>::max()}) {
        return refused(rule);
    }
    return {host::Variant(static_cast<float>(*v)), rule};
}

CheckedValue unsignedOfSize(std::string_view text, std::int16_t size) {
    // A size outside 1 to 4 counts as 4 bytes. For example, size 2 gives highest = 65535, and size
    // 0 gives 4294967295.
    const int bytes = size > 0 && size <= 4 ? size : 4;
    const std::int64_t highest = (std::int64_t{1} << (8 * bytes)) - 1;
    const std::string rule = "a whole number from 0 to " + std::to_string(highest) + " (" +
                             std::to_string(bytes) + (bytes == 1 ? " byte)" : " bytes)");
    const auto v = parseInteger(text);
    if (!v || *v < 0 || *v > highest) {
        return refused(rule);
    }
    // The cache holds a Long where it fits, else the number as a Double.
    if (*v <= std::numeric_limits<std::int32_t>::max()) {
        return {host::Variant(static_cast<std::int32_t>(*v)), rule};
    }
    return {host::Variant(static_cast<double>(*v)), rule};
}

// The enumeration and range rules a host's entry dialog adds.
std::optional<std::string> entryRule(const substitute::VariableType& type, double v) {
    // The check runs only when the enumeration lists items; the value must equal one item's key,
    // compared as a double.
    if (type.typeCode == host::kEnumerated && !type.items.empty()) {
        std::string values;
        bool listed = false;
        for (const auto& [value, item] : type.items) {
            values += (values.empty() ? "" : ", ") + std::to_string(value);
            listed = listed || value == v;
        }
        if (!listed) {
            return "one of the enumeration's values (" + values + ")";
        }
    }
    if (type.typeCode == host::kBitEnumerated && !type.bits.empty()) {
        std::int64_t mask = 0;
        for (const auto& [bit, item] : type.bits) {
            // The mask is the OR of all defined bits. For example, bits 1 and 4 give mask 5, so 2
            // is refused because 2 & ~5 = 2.
            mask |= static_cast<std::uint32_t>(bit);
        }
        if ((static_cast<std::int64_t>(v) & ~mask) != 0) {
            return "a combination of the defined bits (mask " + std::to_string(mask) + ")";
        }
    }
    if (type.minValue.empty() && type.maxValue.empty()) {
        return std::nullopt;
    }
    // Range 0 when the variable has one range, else ranges 1 to RangeCount.
    std::set<std::int32_t> indexes;
    for (const auto* bounds : {&type.minValue, &type.maxValue}) {
        for (const auto& [index, bound] : *bounds) {
            indexes.insert(index);
        }
    }
    std::string ranges;
    bool inside = false;
    for (const std::int32_t r : indexes) {
        const auto min = type.minValue.find(r);
        const auto max = type.maxValue.find(r);
        const double lo = min != type.minValue.end() ? min->second.number() : -INFINITY;
        const double hi = max != type.maxValue.end() ? max->second.number() : INFINITY;
        ranges += (ranges.empty() ? "" : " or ") + number(lo) + " to " + number(hi);
        // Falling in any one range is enough.
        inside = inside || (v >= lo && v <= hi);
    }
    if (!inside) {
        return "a value from " + ranges;
    }
    return std::nullopt;
}

} // namespace

CheckedValue checkSingle(std::string_view text) {
    return single(text);
}

CheckedValue checkValue(substitute::Host& host, const std::u16string& name, std::string_view text,
                        ValueUse use) {
    auto* variable =
        dynamic_cast<substitute::Variable*>(host.computed(host::kVariableKind, name).get());
    if (variable == nullptr) {
        throw UsageError("no variable named \"" + utf8(name) + "\"");
    }
    const auto* type = dynamic_cast<const substitute::VariableType*>(variable->type.get());
    // With no type, code -1 and size 0 lead to the default case, a 4-byte unsigned number.
    const std::int32_t code = type != nullptr ? type->typeCode.value_or(-1) : -1;
    const std::int16_t size = type != nullptr ? type->size.value_or(0) : 0;
    CheckedValue checked;
    switch (code) {
    case host::kPackedAscii:
        return packedAscii(text, size); // texts have no enumeration or range
    case host::kFloat:
        checked = single(text);
        break;
    default:
        checked = unsignedOfSize(text, size);
        break;
    }
    // Held values, such as device reports given with --set, skip the enumeration and range checks,
    // so only the type and size limit them.
    if (use == ValueUse::entered && checked.value && type != nullptr) {
        if (auto rule = entryRule(*type, checked.value->number())) {
            return refused(*rule);
        }
    }
    return checked;
}

} // namespace tool
