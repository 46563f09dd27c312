// The names of registered items as method bodies use them, checked at compile time: a body
// that names no registered variable or method of that name does not compile. (Misspelling
// variable(u"zero_correction") in the zero correction stops the build with "not a
// registered item of this kind".)
//
// The checks read every item table, so they are made where the bodies are compiled once more
// for them alone (dd/registry/checks/, with DD_CHECK_ITEM_NAMES defined), not in the bodies'
// own compile in every build: editing a table then recompiles the table's own file in each
// build and the checks once, not every body in every build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dd/methods/bodies.h"

#ifdef DD_CHECK_ITEM_NAMES
#include "dd/registry/registered_items.h"
// A check of a body against the registered items.
#define DD_CHECK_ITEMS(...) static_assert(__VA_ARGS__)
#else
#define DD_CHECK_ITEMS(...) static_assert(true)
#endif

namespace dd::methods::bodies {

// A name a method body uses for a registered item of kind `Kind`; where the checks are made, a
// name that is not one does not compile ("not a registered item of this kind").
template <host::ItemKind Kind> class ItemName {
  public:
    // NOLINTNEXTLINE(google-explicit-constructor): bodies write the name alone.
    consteval ItemName(const char16_t* name) : name_(name) {
#ifdef DD_CHECK_ITEM_NAMES
        if (!registry::isRegistered(name_, Kind)) {
            throw "not a registered item of this kind";
        }
#endif
    }
    // NOLINTNEXTLINE(google-explicit-constructor): passed on where the host takes a name.
    constexpr operator std::u16string_view() const {
        return name_;
    }

  private:
    std::u16string_view name_;
};

using VariableName = ItemName<host::kVariableKind>;
using MethodName = ItemName<host::kMethodKind>;

// A command a method body sends; where the checks are made, a number no command of the
// component has does not compile ("no command of that number").
class CommandNumber {
  public:
    // NOLINTNEXTLINE(google-explicit-constructor): rows and constants give the number alone.
    consteval CommandNumber(std::int16_t number) : number_(number) {
#ifdef DD_CHECK_ITEM_NAMES
        if (!registry::commandNumbered(number)) {
            throw "no command of that number";
        }
#endif
    }
    // NOLINTNEXTLINE(google-explicit-constructor): passed on where a send takes the number.
    constexpr operator std::int16_t() const {
        return number_;
    }

  private:
    std::int16_t number_;
};

consteval std::u16string_view variable(VariableName name) {
    return name;
}
consteval std::u16string_view method(MethodName name) {
    return name;
}

#ifdef DD_CHECK_ITEM_NAMES

// Whether bodies (function addresses) compare at compile time. Not in the sanitizer build: with
// the undefined-behaviour sanitizer's null checks GCC takes no address as known there. The
// other builds make the checks that compare them.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kBodiesCompareAtCompileTime = false;
#else
inline constexpr bool kBodiesCompareAtCompileTime = true;
#endif

// Whether a body's group table lists exactly the methods that run `body`, each once: the body
// finds its constants by the name of the method being run. Checked as
// `DD_CHECK_ITEMS(!kBodiesCompareAtCompileTime || listsTheMethodsOf(...))`.
template <class Row, std::size_t N>
constexpr bool listsTheMethodsOf(const std::array<Row, N>& rows, Body body) {
    std::size_t running = 0;
    for (const MethodRow& m : kMethods) {
        if (m.body != body) {
            continue;
        }
        ++running;
        bool listed = false;
        for (const Row& row : rows) {
            listed = listed || std::u16string_view(row.name) == m.name;
        }
        if (!listed) {
            return false;
        }
    }
    return running == N;
}

#endif

} // namespace dd::methods::bodies
