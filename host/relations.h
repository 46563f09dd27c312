// Host objects of relations: refresh relations, unit relations and their reference lists.
#pragma once

#include "host/shared.h"

namespace host {

class ItemRefList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{B5980F7C-8336-43A4-AC26-EF08655D4243}");
    static constexpr Guid kClsid = guid("{417B0DAC-C145-4A19-BD7B-12CB2D169063}");
    static constexpr std::string_view kName = "ItemRefList";
    virtual void Add(const Ref<ItemRef>& item) = 0;
};

class RefreshRelation : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{CF8041F7-0E86-476B-8AB0-C068DA6E7C22}");
    static constexpr Guid kClsid = guid("{D4DE70EC-ABBE-492A-B3FD-D40A248B9749}");
    static constexpr std::string_view kName = "RefreshRelation";
    virtual Ref<ItemRefList> get_UpdateItems() = 0;
    virtual void putref_UpdateItems(const Ref<ItemRefList>& list) = 0;
    virtual Ref<ItemRefList> get_WatchItems() = 0;
    virtual void putref_WatchItems(const Ref<ItemRefList>& list) = 0;
    virtual void Init(const Ref<ItemRef>& ref) = 0;
    virtual Ref<ItemDefinition> get_Definition() = 0;
};

class UnitRelation : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{52052BF7-646E-46D6-9BB9-9AE355DC4830}");
    static constexpr Guid kClsid = guid("{4DF24A21-F11C-487D-99BA-6CA57B0C76DA}");
    static constexpr std::string_view kName = "UnitRelation";
    virtual Ref<ItemRefList> get_DependentItems() = 0;
    virtual void putref_DependentItems(const Ref<ItemRefList>& list) = 0;
    virtual void putref_UnitItem(const Ref<ItemRef>& ref) = 0;
    virtual void Init(const Ref<ItemRef>& ref) = 0;
    virtual Ref<ItemDefinition> get_Definition() = 0;
};

} // namespace host
