// Reading back what the component built in the substitute host: the name and kind an ItemRef
// designates, and a computed item as its substitute class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "substitute/host.h"

namespace tests {

inline std::u16string nameOf(const host::Ref<host::ItemRef>& ref) {
    const auto* r = dynamic_cast<substitute::ItemRef*>(ref.get());
    return r != nullptr ? std::u16string(r->name) : std::u16string(u"<Nothing>");
}

inline std::int32_t kindOf(const host::Ref<host::ItemRef>& ref) {
    const auto* r = dynamic_cast<substitute::ItemRef*>(ref.get());
    return r != nullptr ? r->kind : -1;
}

template <class T>
host::Ref<T> computedAs(substitute::Host& host, host::ItemKind kind, std::u16string_view name) {
    return host::Ref<T>::share(dynamic_cast<T*>(host.computed(kind, name).get()));
}

} // namespace tests
