// Host objects of item arrays and collections: the array with its element list, the
// collection with its member list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared.h"

namespace host {

class ArrayElement : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{C0367B08-B1AA-456A-9D8C-F42B512D3829}");
    static constexpr Guid kClsid = guid("{87201084-C5E3-48CD-86F9-602100D4197B}");
    static constexpr std::string_view kName = "ArrayElement";
    virtual std::int16_t get_Index() = 0;
    virtual void put_Index(std::int16_t index) = 0;
    virtual void put_Description(std::u16string_view text) = 0;
    virtual void put_Help(std::u16string_view text) = 0;
    virtual void putref_Ref(const Ref<ItemRef>& ref) = 0;
};

class ArrayElementList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{A7529724-4378-4EFC-898B-34F2ABCD6503}");
    static constexpr Guid kClsid = guid("{B8B1156F-6165-4D89-B9E3-265BC59785B5}");
    static constexpr std::string_view kName = "ArrayElementList";
    virtual void Add(const Ref<ArrayElement>& item, std::int32_t before, std::int32_t after) = 0;
    // The elements in list order (For Each over the list).
    virtual std::vector<Ref<ArrayElement>> Enumerate() = 0;
};

class ItemArray : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{3563CA75-F937-4894-8680-0DB1A81EC203}");
    static constexpr Guid kClsid = guid("{844B3708-FD72-4DA4-A32D-C6A537BD5068}");
    static constexpr std::string_view kName = "ItemArray";
    virtual Ref<ArrayElementList> get_Elements() = 0;
    virtual void putref_Elements(const Ref<ArrayElementList>& list) = 0;
    virtual void Init(const Ref<ItemRef>& ref) = 0;
    virtual Ref<ItemDefinition> get_Definition() = 0;
};

class CollectionMember : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{9F804D80-0643-4A1A-A403-B0919BD19C55}");
    static constexpr Guid kClsid = guid("{7979DF15-DFD2-4AEC-A081-4FD8ADDF3B31}");
    static constexpr std::string_view kName = "CollectionMember";
    virtual void put_MemberName(std::u16string_view name) = 0;
    virtual void put_Description(std::u16string_view text) = 0;
    virtual void put_Help(std::u16string_view text) = 0;
    virtual void putref_Ref(const Ref<ItemRef>& ref) = 0;
};

class CollectionMemberList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{D5B576E6-FFB1-4AC2-B8CF-CA65A4C891C5}");
    static constexpr Guid kClsid = guid("{B16A87FA-6D49-4454-BE9E-A19BC22602AB}");
    static constexpr std::string_view kName = "CollectionMemberList";
    virtual void Add(const Ref<CollectionMember>& item) = 0;
};

class ItemCollection : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{0DFA5456-6A6E-4E41-9660-951A38EC3D4C}");
    static constexpr Guid kClsid = guid("{8B2B4E15-2CA3-43B7-B060-EC8405822B20}");
    static constexpr std::string_view kName = "ItemCollection";
    virtual Ref<CollectionMemberList> get_Members() = 0;
    virtual void putref_Members(const Ref<CollectionMemberList>& list) = 0;
    virtual void put_Label(std::u16string_view text) = 0;
    virtual void Init(const Ref<ItemRef>& ref) = 0;
    virtual Ref<ItemDefinition> get_Definition() = 0;
};

} // namespace host
