// The component's own automation collection: the empty collection of GetCompilerAttrs and the
// keyed collection in which method bodies publish their locals.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/shared.h"

namespace component {

class Collection final : public host::Collection {
  public:
    [[nodiscard]] std::string_view TypeName() const noexcept override { return "Collection"; }
    void Add(const host::Variant& item, const host::Variant& key) override;
    host::Variant Item(const host::Variant& index) override;
    std::int32_t get_Count() override;
    std::vector<host::Variant> Enumerate() override;

    // Keeps `owner` alive as long as this collection: the object that by-reference items
    // point into.
    void keepAlive(host::Ref<host::Object> owner) { owner_ = std::move(owner); }

  private:
    host::Ref<host::Object> owner_;
    std::vector<std::pair<std::u16string, host::Variant>> items_;
};

} // namespace component
