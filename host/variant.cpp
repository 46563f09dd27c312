/*
 * Reads a Variant's value. object() and number() first follow any ByRef through deref(), then
 * convert the held alternative or throw host::Error with kTypeMismatch through mismatch().
 * number() reads strings with parseNumber, which narrows the UTF-16 text to ASCII and uses
 * std::from_chars, so the result does not depend on the process locale.
 */
#include "host/variant.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace host {

namespace {
[[noreturn]] void mismatch(std::u16string_view what) {
    throw Error(kTypeMismatch, u"Type mismatch: " + std::u16string(what));
}

// Locale-free: the decimal point is always ".", whatever LC_NUMERIC the host process runs
// with, and only decimal forms are read (no hexadecimal, no "inf" or "nan").
double parseNumber(const std::u16string& text) {
    const auto notANumber = [&]() { mismatch(u"the text \"" + text + u"\" is not a number"); };
    std::string narrow;
    narrow.reserve(text.size());
    // Units above 0x7F are refused first, so the cast to char below keeps each unit unchanged.
    for (char16_t c : text) {
        if (c > 0x7F) {
            notANumber();
        }
        narrow += static_cast<char>(c);
    }
    // Leading and trailing blanks are accepted, as automation's conversion accepts them.
    const auto first = narrow.find_first_not_of(' ');
    const auto last = narrow.find_last_not_of(' ');
    if (first == std::string::npos) {
        mismatch(u"an empty text is not a number");
    }
    std::string_view digits(narrow.data() + first, last - first + 1);
    // from_chars takes a leading "-" but not a "+".
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-') || digits.starts_with('+')) {
            notANumber();
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A partial read fails, as " 12x" stops before x. "inf" and "nan" parse but fail isfinite, and
    // a value beyond double's range sets an error.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
        notANumber();
    }
    return value;
}
} // namespace

Ref<Object> Variant::object() const {
    const Variant& v = deref();
    if (v.holds<Ref<Object>>()) {
        return v.as<Ref<Object>>();
    }
    // Empty and Null both yield Nothing, so an unset argument reads as no object rather than as a
    // mismatch.
    if (v.holds<Empty>() || v.holds<Null>()) {
        return nullptr;
    }
    mismatch(u"an object was expected");
}

double Variant::number() const {
    const Variant& v = deref();
    switch (v.kind()) {
    case Kind::Empty:
        return 0;
    case Kind::I2:
        return v.as<std::int16_t>();
    case Kind::I4:
        return v.as<std::int32_t>();
    case Kind::UI1:
        return v.as<std::uint8_t>();
    case Kind::R4:
        return v.as<float>();
    case Kind::R8:
        return v.as<double>();
    case Kind::Bool:
        return v.as<bool>() ? -1 : 0;
    case Kind::String:
        return parseNumber(v.as<std::u16string>());
    case Kind::Null:
        mismatch(u"Null is not a number");
    case Kind::Object:
        mismatch(u"an object is not a number");
    case Kind::I4Array:
        mismatch(u"an array is not a number");
    case Kind::ByRef:
        break;
    }
    mismatch(u"the value is not a number");
}

const Variant& Variant::deref() const {
    const Variant* v = this;
    // At most nine links are followed. A longer chain, such as a cycle, or a null target throws
    // kPointerError.
    for (int depth = 0; v->holds<ByRef>(); ++depth) {
        if (v->as<ByRef>().target == nullptr || depth > 8) {
            throw Error(kPointerError, u"Invalid by-reference value");
        }
        v = v->as<ByRef>().target;
    }
    return *v;
}

} // namespace host
