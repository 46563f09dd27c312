#include "component/collection.h"

#include <algorithm>
#include <cmath>

namespace component {

namespace {
// Keys are compared without regard to ASCII case, as automation collections compare them.
bool sameKey(std::u16string_view a, std::u16string_view b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}
} // namespace

void Collection::Add(const host::Variant& item, const host::Variant& key) {
    const host::Variant& k = key.deref();
    std::u16string name;
    if (k.holds<std::u16string>()) {
        name = k.as<std::u16string>();
        for (const auto& entry : items_) {
            if (!entry.first.empty() && sameKey(entry.first, name)) {
                throw host::Error(host::kInvalidArg, u"Key is already associated with an element");
            }
        }
    } else if (!k.holds<host::Empty>()) {
        throw host::Error(host::kTypeMismatch, u"A collection key must be a string");
    }
    items_.emplace_back(std::move(name), item);
}

host::Variant Collection::Item(const host::Variant& index) {
    const host::Variant& i = index.deref();
    if (i.holds<std::u16string>()) {
        for (const auto& entry : items_) {
            if (sameKey(entry.first, i.as<std::u16string>())) {
                return entry.second;
            }
        }
        throw host::Error(host::kInvalidArg, u"No element with that key");
    }
    // A position must be a whole number from 1 to Count. NaN, an infinity or a fraction is
    // refused as invalid argument like any position outside the collection, the answer Visual
    // Basic's Collection gives ("Invalid procedure call or argument"); it is never rounded.
    const double position = i.number();
    if (!(position >= 1 && position <= static_cast<double>(items_.size())) ||
        position != std::floor(position)) {
        throw host::Error(host::kInvalidArg, u"Collection index out of range");
    }
    return items_[static_cast<std::size_t>(position) - 1].second;
}

std::int32_t Collection::get_Count() {
    return static_cast<std::int32_t>(items_.size());
}

std::vector<host::Variant> Collection::Enumerate() {
    std::vector<host::Variant> out;
    out.reserve(items_.size());
    for (const auto& entry : items_) {
        out.push_back(entry.second);
    }
    return out;
}

} // namespace component
