// Host objects of methods: the method definition with its class set, and what a method body
// runs against: the method-execution context, its second interface and the byte buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/shared.h"

namespace host {

class MethodClassSet : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{EE3000AD-7DF5-4BC6-8E6F-86D2A7510427}");
    static constexpr std::string_view kName = "MethodClassSet";
    virtual void put_Flag(std::int32_t index, bool value) = 0;
};

class Method : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{441B33EF-485D-4D5A-A328-83860D0F7667}");
    static constexpr Guid kClsid = guid("{84E56425-2075-4D58-AFBB-DCD05B1F76DA}");
    static constexpr std::string_view kName = "Method";
    virtual void Init(const Ref<ItemRef>& ref) = 0;
    virtual Ref<ItemDefinition> get_Definition() = 0;
    virtual void put_Label(std::u16string_view text) = 0;
    virtual void put_Help(std::u16string_view text) = 0;
    virtual Ref<MethodClassSet> get_Classes() = 0;
    virtual bool get_Validity() = 0;
};

class ByteArray : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{023B7C40-FC66-44FB-9E99-0E244ACD26E4}");
    static constexpr Guid kClsid = guid("{CDBF2C82-1D57-4EFE-9C7B-7685F1E7551E}");
    static constexpr std::string_view kName = "ByteArray";
    virtual void put_Size(std::int32_t size) = 0;
    virtual std::u16string get_Text() = 0;
    virtual void put_Text(std::u16string_view text) = 0;
    virtual std::uint8_t get_Element(std::int32_t index) = 0;
};

// The context's services in the order of the host interface. `ids` is a by-reference
// Variant of the body's id list (array of Long) or the Integer 0 for a prompt without
// references; `value` of GetLocalVariableValue refers to the body's Single, written back.
class MethodContext : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{BAB35F7F-AA51-4B5D-B9B5-8153C5BA3261}");
    static constexpr std::string_view kName = "MethodContext";
    virtual std::int16_t get_Status() = 0;
    // The registered abort methods (ItemRef objects) in registration order.
    virtual Ref<Collection> get_AbortMethods() = 0;
    virtual void SetCommStatusHandling(std::uint8_t mask, std::int32_t action) = 0;
    virtual void SetResponseCodeHandling(std::int32_t action) = 0;
    virtual void SetDeviceStatusHandling(std::uint8_t mask, std::int32_t action) = 0;
    virtual void SetNoDeviceHandling(std::int32_t action) = 0;
    virtual std::int32_t Acknowledge(std::u16string_view prompt, const Variant& ids) = 0;
    virtual bool AddAbortMethod(std::u16string_view name) = 0;
    virtual bool AssignFloat(std::u16string_view name, float value) = 0;
    virtual bool AssignInteger(std::u16string_view name, std::int16_t value) = 0;
    virtual void Delay(std::int32_t seconds, std::u16string_view prompt, const Variant& ids) = 0;
    virtual void DisplayResponseStatus(std::int16_t command, std::uint8_t code) = 0;
    virtual bool SetFloatValue(std::u16string_view name, float value) = 0;
    virtual double FloatValue(std::u16string_view name) = 0;
    virtual double GetFloatValue(std::u16string_view name) = 0;
    virtual std::int32_t GetDeviceVariableValue(std::u16string_view prompt, const Variant& ids,
                                                std::u16string_view name) = 0;
    virtual std::int32_t GetLocalVariableValue(std::u16string_view prompt, const Variant& ids,
                                               const Variant& value) = 0;
    virtual bool SetIntegerValue(std::u16string_view name, std::int16_t value) = 0;
    virtual std::int16_t GetIntegerValue(std::u16string_view name) = 0;
    virtual bool SetLongValue(std::u16string_view name, std::int32_t value) = 0;
    virtual std::int32_t GetLongValue(std::u16string_view name) = 0;
    virtual bool RemoveAbortMethod(std::u16string_view name) = 0;
    virtual std::int32_t SaveValues() = 0;
    virtual std::int32_t SelectFromList(std::u16string_view prompt, const Variant& ids,
                                        std::u16string_view options) = 0;
    virtual std::int32_t Send(std::int16_t command, const Ref<ByteArray>& buffer) = 0;
    virtual std::int32_t SendTransaction(std::int16_t command, std::int16_t transaction) = 0;
    virtual std::int16_t VariableId(std::u16string_view name) = 0;
    virtual bool AssignVariable(std::u16string_view destination, std::u16string_view source) = 0;
    virtual std::u16string DictionaryString(std::u16string_view text) = 0;
    virtual void SetLocals(const Ref<Collection>& locals) = 0;
};

// A second interface of the context object; bodies hold it but call nothing on it.
class MethodContextEx : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{15959B0F-9C60-4FD2-BFC7-6C384D4F696C}");
    static constexpr std::string_view kName = "MethodContextEx";
};

} // namespace host
