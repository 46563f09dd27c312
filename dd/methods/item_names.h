// The names of registered items as method bodies use them, checked at compile time: a body
// that names no registered variable or method of that name does not compile. (Misspelling
// variable(u"zero_correction") in the zero correction stops the build with "not a
// registered item of this kind".)
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "dd/methods/bodies.h"
#include "dd/registry/registered_items.h"

namespace dd::methods::bodies {

using registry::CommandNumber;
using registry::MethodName;
using registry::VariableName;

consteval std::u16string_view variable(VariableName name) {
    return name;
}
consteval std::u16string_view method(MethodName name) {
    return name;
}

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
// `!kBodiesCompareAtCompileTime || listsTheMethodsOf(...)`.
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

} // namespace dd::methods::bodies
