// Host objects of menus: the menu, its item list and its entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/shared.h"

namespace host {

class MenuItem : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{EE3EFD68-A9FF-4873-B394-DD2EA009AD7E}");
    static constexpr Guid kClsid = guid("{827F6256-FED3-4D50-9DCA-294E7E8FA75C}");
    static constexpr std::string_view kName = "MenuItem";
    virtual void putref_Ref(const Ref<ItemRef>& ref) = 0;
    virtual void put_Qualifier(std::int32_t code, bool value) = 0;
};

class MenuItemList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{BBD3E6F3-37A6-4A58-88CF-C6E8D0E323CC}");
    static constexpr Guid kClsid = guid("{F8DAD006-2329-442A-8EE9-F90927F097FB}");
    static constexpr std::string_view kName = "MenuItemList";
    virtual void Add(const Ref<MenuItem>& item, std::int32_t before, std::int32_t after) = 0;
};

class Menu : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{86A21FF0-922A-4EDB-BA8A-E84A8B5345C9}");
    static constexpr Guid kClsid = guid("{EB9D80E0-6901-4D14-B762-1317945641DC}");
    static constexpr std::string_view kName = "Menu";
    virtual Ref<MenuItemList> get_Items() = 0;
    virtual void putref_Items(const Ref<MenuItemList>& list) = 0;
    virtual void put_Label(std::u16string_view text) = 0;
    virtual void Init(const Ref<ItemRef>& ref) = 0;
    virtual Ref<ItemDefinition> get_Definition() = 0;
};

// Qualifier code of an entry shown read-only.
inline constexpr std::int32_t kReadOnlyQualifier = 1;

} // namespace host
