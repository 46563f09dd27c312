// The component's own automation collection: the empty collection of GetCompilerAttrs and the
// keyed collection in which method bodies publish their locals. It behaves as the host
// language's Collection: elements by 1-based position or by key, keys without regard to letter
// case, insertion before or after an element, removal, and that language's error numbers.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/shared.h"

namespace dd {

class Collection final : public host::Collection {
  public:
    [[nodiscard]] std::string_view TypeName() const noexcept override { return "Collection"; }
    // Add(Item, Key): appends. Empty stands for a key left out.
    void Add(const host::Variant& item, const host::Variant& key) override;
    // Add(Item, [Key], [Before], [After]): Before or After (at most one) names an element by
    // position or key; the new element goes in front of it or behind it. Empty = left out.
    void Add(const host::Variant& item, const host::Variant& key, const host::Variant& before,
             const host::Variant& after);
    // By 1-based position or by key.
    host::Variant Item(const host::Variant& index) override;
    void Remove(const host::Variant& index);
    std::int32_t get_Count() override;
    std::vector<host::Variant> Enumerate() override;

    // Keeps `owner` alive as long as this collection: the object that by-reference items
    // point into.
    void keepAlive(host::Ref<host::Object> owner) { owner_ = std::move(owner); }

  private:
    struct Entry {
        std::optional<std::u16string> key;
        host::Variant item;
    };
    // The position (0-based) an index names, or host::Error with the language's error number.
    std::size_t find(const host::Variant& index) const;

    host::Ref<host::Object> owner_;
    std::vector<Entry> items_;
};

// Whether two keys are equal without regard to letter case (Latin, Greek and Cyrillic letters).
bool sameKey(std::u16string_view a, std::u16string_view b) noexcept;

} // namespace dd
