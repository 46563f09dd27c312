// The value type of the host contract, modelled on the automation VARIANT: the variant
// subtype travels with the value because the host sees it (a Size is an I2, a TypeCode an I4).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "host/object.h"

namespace host {

struct Empty {
    friend bool operator==(Empty, Empty) = default;
};
struct Null {
    friend bool operator==(Null, Null) = default;
};

// A by-reference argument: the Variant lives with the caller for the length of the call.
class Variant;
struct ByRef {
    Variant* target = nullptr;
    friend bool operator==(ByRef, ByRef) = default;
};

using ArrayI4 = std::vector<std::int32_t>;

class Variant {
  public:
    enum class Kind { Empty, Null, I2, I4, UI1, R4, R8, Bool, String, Object, I4Array, ByRef };

    Variant() = default;
    Variant(Empty) {}
    Variant(Null v) : v_(v) {}
    Variant(std::int16_t v) : v_(v) {}
    Variant(std::int32_t v) : v_(v) {}
    Variant(std::uint8_t v) : v_(v) {}
    Variant(float v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(std::u16string v) : v_(std::move(v)) {}
    Variant(std::u16string_view v) : v_(std::u16string(v)) {}
    Variant(const char16_t* v) : v_(std::u16string(v)) {}
    Variant(Ref<Object> v) : v_(std::move(v)) {}
    template <class T>
    requires(std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>) Variant(const Ref<T>& v)
        : v_(Ref<Object>(v)) {}
    Variant(ArrayI4 v) : v_(std::move(v)) {}
    Variant(ByRef v) : v_(v) {}

    [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
    template <class T> [[nodiscard]] bool holds() const noexcept {
        return std::holds_alternative<T>(v_);
    }
    template <class T> [[nodiscard]] const T& as() const { return std::get<T>(v_); }
    template <class T> [[nodiscard]] T& as() { return std::get<T>(v_); }

    // The object held, or Nothing; a non-object value is a type mismatch.
    [[nodiscard]] Ref<Object> object() const;

    // The value as a number, the way the device description compares values: Empty is 0,
    // True is -1, a numeric string is its number; anything else is a type mismatch.
    [[nodiscard]] double number() const;

    // Follows a ByRef to the value it refers to.
    [[nodiscard]] const Variant& deref() const;

    friend bool operator==(const Variant&, const Variant&) = default;

  private:
    std::variant<Empty, Null, std::int16_t, std::int32_t, std::uint8_t, float, double, bool,
                 std::u16string, Ref<Object>, ArrayI4, ByRef>
        v_;
};

// A number as an integer of type T, truncated toward zero; NaN, an infinity or a value whose
// whole part T cannot hold is an overflow error, never a wrapped or undefined result.
template <class T>
requires std::is_integral_v<T> T narrow(double value) {
    constexpr double below = static_cast<double>(std::numeric_limits<T>::min()) - 1.0;
    constexpr double above = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    if (!(value > below && value < above)) {
        throw Error(kOverflow, u"Overflow: the value does not fit the integer type");
    }
    return static_cast<T>(value);
}

} // namespace host
