// Host objects of variables: the variable, its type, enumeration and bit-enumeration
// entries with their status and output classes, class sets and index lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/shared.h"

namespace host {

class ClassSet : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{5CC55F24-6F93-4BE8-A475-6DB710714EEA}");
    static constexpr std::string_view kName = "ClassSet";
    virtual void put_Flag(std::int32_t code, bool value) = 0;
};

class EnumItem : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{4866107D-0C09-4B67-99E1-A6855464A12D}");
    static constexpr Guid kClsid = guid("{AD90D09D-C162-4D73-878E-5A69FAA9CC54}");
    static constexpr std::string_view kName = "EnumItem";
    virtual void put_Value(std::int32_t value) = 0;
    virtual std::u16string get_Description() = 0;
    virtual void put_Description(std::u16string_view text) = 0;
    virtual void put_Help(std::u16string_view text) = 0;
};

class OutputClass : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{BC0C6444-84BF-4A1C-B8E8-DF35669CBB39}");
    static constexpr Guid kClsid = guid("{356CDFC9-73C3-4006-B036-00CF8C332B00}");
    static constexpr std::string_view kName = "OutputClass";
    virtual void put_Flag(std::int32_t code, bool value) = 0;
    virtual void put_OutputKind(std::int32_t kind) = 0;
};

class OutputClassList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{708DD2CC-B4DC-4355-89F8-AE6C4A2D5747}");
    static constexpr Guid kClsid = guid("{B2184AC2-6953-4F5C-8538-A2024689E659}");
    static constexpr std::string_view kName = "OutputClassList";
    virtual void Add(const Ref<OutputClass>& item) = 0;
};

class StatusClassSet : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{C9BB3A6D-F289-4720-ABB4-BB1D373F64BB}");
    static constexpr Guid kClsid = guid("{796D8C3C-ECE0-413E-9AD8-5500E9F6B970}");
    static constexpr std::string_view kName = "StatusClassSet";
    virtual Ref<OutputClassList> get_OutputClasses() = 0;
    virtual void putref_OutputClasses(const Ref<OutputClassList>& list) = 0;
    virtual void put_Flag(std::int32_t code, bool value) = 0;
};

class BitEnumItem : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{109B4D45-C07A-419D-89F4-3415360DF3A0}");
    static constexpr Guid kClsid = guid("{62D8F59F-49B1-4BEE-A37D-77E7A4290722}");
    static constexpr std::string_view kName = "BitEnumItem";
    virtual void put_Value(std::int32_t mask) = 0;
    virtual void put_Description(std::u16string_view text) = 0;
    virtual void put_Help(std::u16string_view text) = 0;
    virtual void putref_Classes(const Ref<ClassSet>& classes) = 0;
    virtual Ref<StatusClassSet> get_StatusClasses() = 0;
    virtual void putref_StatusClasses(const Ref<StatusClassSet>& classes) = 0;
    virtual void putref_Actions(const Ref<ItemRef>& actions) = 0;
};

class IndexList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{720A70A7-6CA6-47CD-9A77-F1C738E68D5D}");
    static constexpr Guid kClsid = guid("{9B497CAB-4981-43A0-BC81-AF4EB809BEAB}");
    static constexpr std::string_view kName = "IndexList";
    virtual void Add(const Variant& value) = 0;
};

class VariableType : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{934F2C43-D1F5-4925-B7A6-BC9D4B35A663}");
    static constexpr Guid kClsid = guid("{113218AE-E4F5-41FB-8F48-9D6186873ACA}");
    static constexpr std::string_view kName = "VariableType";
    virtual void put_TypeCode(std::int32_t code) = 0;
    virtual void put_Size(std::int16_t size) = 0;
    virtual void put_RangeCount(std::int16_t count) = 0;
    virtual void put_MinValue(std::int32_t range, const Variant& value) = 0;
    virtual void put_MaxValue(std::int32_t range, const Variant& value) = 0;
    virtual void put_ScalingFactor(const Variant& factor) = 0;
    virtual void put_DisplayFormat(std::u16string_view format) = 0;
    virtual void put_EditFormat(std::u16string_view format) = 0;
    virtual void put_DefaultValue(std::int32_t value) = 0;
    virtual void put_HighestBit(std::int32_t bit) = 0;
    virtual Ref<EnumItem> get_ItemOf(std::int32_t value) = 0;
    virtual void AddItem(std::int32_t value, const Ref<EnumItem>& item) = 0;
    virtual void AddBit(std::int32_t mask, const Ref<BitEnumItem>& item) = 0;
    virtual Ref<ItemArray> get_IndexedArray() = 0;
    virtual void putref_IndexedArray(const Ref<ItemArray>& array) = 0;
    virtual Ref<IndexList> get_ValidIndexes() = 0;
    virtual void putref_ValidIndexes(const Ref<IndexList>& list) = 0;
};

class Variable : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{53E47713-8A46-4618-8BA4-F6BF4F85791C}");
    static constexpr Guid kClsid = guid("{9439C1CD-5332-4AA2-B705-0C7CE8D76C5C}");
    static constexpr std::string_view kName = "Variable";
    virtual Ref<ClassSet> get_Classes() = 0;
    virtual void put_ConstantUnit(std::u16string_view unit) = 0;
    virtual void put_Help(std::u16string_view text) = 0;
    virtual void put_Label(std::u16string_view text) = 0;
    virtual void putref_PreEditActions(const Ref<ItemList>& list) = 0;
    virtual void putref_PostEditActions(const Ref<ItemList>& list) = 0;
    virtual void putref_PostReadActions(const Ref<ItemList>& list) = 0;
    virtual void putref_PostWriteActions(const Ref<ItemList>& list) = 0;
    virtual Ref<VariableType> get_Type() = 0;
    virtual void putref_Type(const Ref<VariableType>& type) = 0;
    virtual bool get_Validity() = 0;
    virtual void put_Validity(bool valid) = 0;
    virtual void put_Handling(std::int32_t code, bool value) = 0;
    virtual void Init(const Ref<ItemRef>& ref) = 0;
    virtual Ref<ItemDefinition> get_Definition() = 0;
    virtual Variant get_Value() = 0;
};

// Codes of VariableType.TypeCode.
enum TypeCode : std::int32_t {
    kFloat = 0,
    kUnsignedInteger = 3,
    kEnumerated = 4,
    kBitEnumerated = 5,
    kIndex = 6,
    kPackedAscii = 8,
    kDate = 11,
};

// Codes of Variable.Handling.
enum HandlingCode : std::int32_t { kWriteHandling = 0, kReadHandling = 1 };

} // namespace host
