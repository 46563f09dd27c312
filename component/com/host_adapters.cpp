// One adapter per host interface: each member is the late-bound call the host interface names,
// with the arguments passed as the host expects them (by reference where it says so). A Variant
// argument goes by reference exactly when the component passes a by-reference Variant (a
// ByRef), so that the host can write it back.
#include <array>

#include "component/com/dispatch_stub.h"
#include "component/com/foreign.h"

namespace com {

namespace {

using host::Ref;
using host::Variant;
using Text = std::u16string_view;

// ---- shared objects ----

class ItemRefAdapter final : public Adapter<host::ItemRef> {
  public:
    using Adapter::Adapter;
    std::u16string get_Name() override { return get<std::u16string>(u"Name"); }
    std::int32_t get_Kind() override { return get<std::int32_t>(u"Kind"); }
    void Define(Text name, std::int32_t kind) override {
        call(u"Define", {byRef(name), byRef(kind)});
    }
};

class ItemDefinitionAdapter final : public Adapter<host::ItemDefinition> {
  public:
    using Adapter::Adapter;
    Ref<host::ItemRef> get_Ref() override { return get<Ref<host::ItemRef>>(u"Ref"); }
    Ref<host::Variable> get_AsVariable() override {
        return get<Ref<host::Variable>>(u"AsVariable");
    }
    Ref<host::Method> get_AsMethod() override { return get<Ref<host::Method>>(u"AsMethod"); }
    Ref<host::ItemArray> get_AsArray() override { return get<Ref<host::ItemArray>>(u"AsArray"); }
    Ref<host::ItemCollection> get_AsCollection() override {
        return get<Ref<host::ItemCollection>>(u"AsCollection");
    }
};

class ItemRegistryAdapter final : public Adapter<host::ItemRegistry> {
  public:
    using Adapter::Adapter;
    Ref<host::ItemDefinition> Find(const Ref<host::ItemRef>& ref) override {
        return call<Ref<host::ItemDefinition>>(u"Find", {byRef(ref)});
    }
    void Add(const Ref<host::ItemDefinition>& definition) override {
        call(u"Add", {byRef(definition)});
    }
};

class ItemListAdapter final : public Adapter<host::ItemList> {
  public:
    using Adapter::Adapter;
    void Add(const Ref<host::ItemRef>& item, std::int32_t before, std::int32_t after) override {
        call(u"Add", {byRef(item), byRef(before), byRef(after)});
    }
};

class ErrorSinkAdapter final : public Adapter<host::ErrorSink> {
  public:
    using Adapter::Adapter;
    void ReportError(Text text) override { call(u"ReportError", {byRef(text)}); }
};

class ComponentModelAdapter final : public Adapter<host::ComponentModel> {
  public:
    using Adapter::Adapter;
    Ref<host::MethodContext> CreateMethodContext(const Ref<host::Object>& obj, Text name) override {
        return call<Ref<host::MethodContext>>(u"CreateMethodContext", {obj, byRef(name)});
    }
    Ref<host::ItemRegistry> get_Registry() override {
        return get<Ref<host::ItemRegistry>>(u"Registry");
    }
    Ref<host::ErrorSink> get_ErrorSink() override {
        return get<Ref<host::ErrorSink>>(u"ErrorSink");
    }
};

class KernelAdapter final : public Adapter<host::Kernel> {
  public:
    using Adapter::Adapter;
    Ref<host::Variable> GetVariable(const Ref<host::ItemRef>& ref) override {
        return call<Ref<host::Variable>>(u"GetVariable", {byRef(ref)});
    }
    Ref<host::ItemArray> GetArray(const Ref<host::ItemRef>& ref) override {
        return call<Ref<host::ItemArray>>(u"GetArray", {byRef(ref)});
    }
    Ref<host::ItemCollection> GetCollection(const Ref<host::ItemRef>& ref) override {
        return call<Ref<host::ItemCollection>>(u"GetCollection", {byRef(ref)});
    }
    Ref<host::ItemDefinition> GetArrayElement(const Ref<host::ItemArray>& view,
                                              const Variant& index) override {
        return call<Ref<host::ItemDefinition>>(u"GetArrayElement", {byRef(view), index});
    }
    Ref<host::ItemDefinition> GetCollectionMember(const Ref<host::ItemCollection>& view,
                                                  const Variant& name) override {
        return call<Ref<host::ItemDefinition>>(u"GetCollectionMember", {byRef(view), name});
    }
    Ref<host::Method> GetMethod(const Ref<host::ItemRef>& ref) override {
        return call<Ref<host::Method>>(u"GetMethod", {byRef(ref)});
    }
};

class CollectionAdapter final : public Adapter<host::Collection> {
  public:
    using Adapter::Adapter;
    void Add(const Variant& item, const Variant& key) override {
        if (key.deref().holds<host::Empty>()) {
            call(u"Add", {item}); // no key: the optional argument is left out
        } else {
            call(u"Add", {item, key});
        }
    }
    Variant Item(const Variant& index) override { return call<Variant>(u"Item", {index}); }
    std::int32_t get_Count() override { return get<std::int32_t>(u"Count"); }
    std::vector<Variant> Enumerate() override { return enumerate(); }
};

// ---- variables ----

class ClassSetAdapter final : public Adapter<host::ClassSet> {
  public:
    using Adapter::Adapter;
    void put_Flag(std::int32_t code, bool value) override { let(u"Flag", {byRef(code), value}); }
};

class EnumItemAdapter final : public Adapter<host::EnumItem> {
  public:
    using Adapter::Adapter;
    void put_Value(std::int32_t value) override { let(u"Value", {value}); }
    std::u16string get_Description() override { return get<std::u16string>(u"Description"); }
    void put_Description(Text text) override { let(u"Description", {text}); }
    void put_Help(Text text) override { let(u"Help", {text}); }
};

class OutputClassAdapter final : public Adapter<host::OutputClass> {
  public:
    using Adapter::Adapter;
    void put_Flag(std::int32_t code, bool value) override { let(u"Flag", {byRef(code), value}); }
    void put_OutputKind(std::int32_t kind) override { let(u"OutputKind", {kind}); }
};

class OutputClassListAdapter final : public Adapter<host::OutputClassList> {
  public:
    using Adapter::Adapter;
    void Add(const Ref<host::OutputClass>& item) override { call(u"Add", {byRef(item)}); }
};

class StatusClassSetAdapter final : public Adapter<host::StatusClassSet> {
  public:
    using Adapter::Adapter;
    Ref<host::OutputClassList> get_OutputClasses() override {
        return get<Ref<host::OutputClassList>>(u"OutputClasses");
    }
    void putref_OutputClasses(const Ref<host::OutputClassList>& list) override {
        set(u"OutputClasses", {list});
    }
    void put_Flag(std::int32_t code, bool value) override { let(u"Flag", {byRef(code), value}); }
};

class BitEnumItemAdapter final : public Adapter<host::BitEnumItem> {
  public:
    using Adapter::Adapter;
    void put_Value(std::int32_t mask) override { let(u"Value", {mask}); }
    void put_Description(Text text) override { let(u"Description", {text}); }
    void put_Help(Text text) override { let(u"Help", {text}); }
    void putref_Classes(const Ref<host::ClassSet>& classes) override { set(u"Classes", {classes}); }
    Ref<host::StatusClassSet> get_StatusClasses() override {
        return get<Ref<host::StatusClassSet>>(u"StatusClasses");
    }
    void putref_StatusClasses(const Ref<host::StatusClassSet>& classes) override {
        set(u"StatusClasses", {classes});
    }
    void putref_Actions(const Ref<host::ItemRef>& actions) override { set(u"Actions", {actions}); }
};

class IndexListAdapter final : public Adapter<host::IndexList> {
  public:
    using Adapter::Adapter;
    void Add(const Variant& value) override { call(u"Add", {value}); }
};

class VariableTypeAdapter final : public Adapter<host::VariableType> {
  public:
    using Adapter::Adapter;
    void put_TypeCode(std::int32_t code) override { let(u"TypeCode", {byRef(code)}); }
    void put_Size(std::int16_t size) override { let(u"Size", {byRef(size)}); }
    void put_RangeCount(std::int16_t count) override { let(u"RangeCount", {byRef(count)}); }
    void put_MinValue(std::int32_t range, const Variant& value) override {
        let(u"MinValue", {byRef(range), value});
    }
    void put_MaxValue(std::int32_t range, const Variant& value) override {
        let(u"MaxValue", {byRef(range), value});
    }
    void put_ScalingFactor(const Variant& factor) override { let(u"ScalingFactor", {factor}); }
    void put_DisplayFormat(Text format) override { let(u"DisplayFormat", {byRef(format)}); }
    void put_EditFormat(Text format) override { let(u"EditFormat", {byRef(format)}); }
    void put_DefaultValue(std::int32_t value) override { let(u"DefaultValue", {byRef(value)}); }
    void put_HighestBit(std::int32_t bit) override { let(u"HighestBit", {byRef(bit)}); }
    Ref<host::EnumItem> get_ItemOf(std::int32_t value) override {
        return get<Ref<host::EnumItem>>(u"ItemOf", {value});
    }
    void AddItem(std::int32_t value, const Ref<host::EnumItem>& item) override {
        call(u"AddItem", {value, byRef(item)});
    }
    void AddBit(std::int32_t mask, const Ref<host::BitEnumItem>& item) override {
        call(u"AddBit", {mask, byRef(item)});
    }
    Ref<host::ItemArray> get_IndexedArray() override {
        return get<Ref<host::ItemArray>>(u"IndexedArray");
    }
    void putref_IndexedArray(const Ref<host::ItemArray>& array) override {
        set(u"IndexedArray", {array});
    }
    Ref<host::IndexList> get_ValidIndexes() override {
        return get<Ref<host::IndexList>>(u"ValidIndexes");
    }
    void putref_ValidIndexes(const Ref<host::IndexList>& list) override {
        set(u"ValidIndexes", {list});
    }
};

class VariableAdapter final : public Adapter<host::Variable> {
  public:
    using Adapter::Adapter;
    Ref<host::ClassSet> get_Classes() override { return get<Ref<host::ClassSet>>(u"Classes"); }
    void put_ConstantUnit(Text unit) override { let(u"ConstantUnit", {unit}); }
    void put_Help(Text text) override { let(u"Help", {text}); }
    void put_Label(Text text) override { let(u"Label", {text}); }
    void putref_PreEditActions(const Ref<host::ItemList>& list) override {
        set(u"PreEditActions", {list});
    }
    void putref_PostEditActions(const Ref<host::ItemList>& list) override {
        set(u"PostEditActions", {list});
    }
    void putref_PostReadActions(const Ref<host::ItemList>& list) override {
        set(u"PostReadActions", {list});
    }
    void putref_PostWriteActions(const Ref<host::ItemList>& list) override {
        set(u"PostWriteActions", {list});
    }
    Ref<host::VariableType> get_Type() override { return get<Ref<host::VariableType>>(u"Type"); }
    void putref_Type(const Ref<host::VariableType>& type) override { set(u"Type", {type}); }
    bool get_Validity() override { return get<bool>(u"Validity"); }
    void put_Validity(bool valid) override { let(u"Validity", {valid}); }
    void put_Handling(std::int32_t code, bool value) override {
        let(u"Handling", {byRef(code), value});
    }
    void Init(const Ref<host::ItemRef>& ref) override { call(u"Init", {byRef(ref)}); }
    Ref<host::ItemDefinition> get_Definition() override {
        return get<Ref<host::ItemDefinition>>(u"Definition");
    }
    Variant get_Value() override { return get<Variant>(u"Value"); }
};

// ---- commands ----

class DataItemAdapter final : public Adapter<host::DataItem> {
  public:
    using Adapter::Adapter;
    void put_Mask(std::int32_t mask) override { let(u"Mask", {mask}); }
    void put_IsIndex(bool value) override { let(u"IsIndex", {value}); }
    void put_IsInfo(bool value) override { let(u"IsInfo", {value}); }
    void put_Type(std::int32_t type) override { let(u"Type", {byRef(type)}); }
    void put_Constant(const Variant& value) override { let(u"Constant", {value}); }
    void putref_Ref(const Ref<host::ItemRef>& ref) override { set(u"Ref", {ref}); }
};

class DataItemListAdapter final : public Adapter<host::DataItemList> {
  public:
    using Adapter::Adapter;
    void Add(const Ref<host::DataItem>& item, std::int32_t before, std::int32_t after) override {
        call(u"Add", {byRef(item), byRef(before), byRef(after)});
    }
};

class TransactionAdapter final : public Adapter<host::Transaction> {
  public:
    using Adapter::Adapter;
    void put_Number(std::int16_t number) override { let(u"Number", {number}); }
    Ref<host::DataItemList> get_Request() override {
        return get<Ref<host::DataItemList>>(u"Request");
    }
    void putref_Request(const Ref<host::DataItemList>& list) override { set(u"Request", {list}); }
    Ref<host::DataItemList> get_Reply() override { return get<Ref<host::DataItemList>>(u"Reply"); }
    void putref_Reply(const Ref<host::DataItemList>& list) override { set(u"Reply", {list}); }
};

class TransactionListAdapter final : public Adapter<host::TransactionList> {
  public:
    using Adapter::Adapter;
    void Add(const Ref<host::Transaction>& item) override { call(u"Add", {byRef(item)}); }
};

class ResponseCodeAdapter final : public Adapter<host::ResponseCode> {
  public:
    using Adapter::Adapter;
    void put_Value(std::int16_t value) override { let(u"Value", {value}); }
    void put_Description(Text text) override { let(u"Description", {text}); }
    void put_Help(Text text) override { let(u"Help", {text}); }
    void put_Type(std::int32_t type) override { let(u"Type", {type}); }
};

class ResponseCodeListAdapter final : public Adapter<host::ResponseCodeList> {
  public:
    using Adapter::Adapter;
    void Add(const Ref<host::ResponseCode>& item) override { call(u"Add", {byRef(item)}); }
};

class CommandAdapter final : public Adapter<host::Command> {
  public:
    using Adapter::Adapter;
    void put_Number(std::int16_t number) override { let(u"Number", {number}); }
    Ref<host::TransactionList> get_Transactions() override {
        return get<Ref<host::TransactionList>>(u"Transactions");
    }
    Ref<host::ResponseCodeList> get_ResponseCodes() override {
        return get<Ref<host::ResponseCodeList>>(u"ResponseCodes");
    }
    void putref_ResponseCodes(const Ref<host::ResponseCodeList>& list) override {
        set(u"ResponseCodes", {list});
    }
    void Init(const Ref<host::ItemRef>& ref) override { call(u"Init", {byRef(ref)}); }
    void put_Operation(std::int32_t operation) override { let(u"Operation", {operation}); }
    Ref<host::ItemDefinition> get_Definition() override {
        return get<Ref<host::ItemDefinition>>(u"Definition");
    }
};

// ---- relations ----

class ItemRefListAdapter final : public Adapter<host::ItemRefList> {
  public:
    using Adapter::Adapter;
    void Add(const Ref<host::ItemRef>& item) override { call(u"Add", {byRef(item)}); }
};

class RefreshRelationAdapter final : public Adapter<host::RefreshRelation> {
  public:
    using Adapter::Adapter;
    Ref<host::ItemRefList> get_UpdateItems() override {
        return get<Ref<host::ItemRefList>>(u"UpdateItems");
    }
    void putref_UpdateItems(const Ref<host::ItemRefList>& list) override {
        set(u"UpdateItems", {list});
    }
    Ref<host::ItemRefList> get_WatchItems() override {
        return get<Ref<host::ItemRefList>>(u"WatchItems");
    }
    void putref_WatchItems(const Ref<host::ItemRefList>& list) override {
        set(u"WatchItems", {list});
    }
    void Init(const Ref<host::ItemRef>& ref) override { call(u"Init", {byRef(ref)}); }
    Ref<host::ItemDefinition> get_Definition() override {
        return get<Ref<host::ItemDefinition>>(u"Definition");
    }
};

class UnitRelationAdapter final : public Adapter<host::UnitRelation> {
  public:
    using Adapter::Adapter;
    Ref<host::ItemRefList> get_DependentItems() override {
        return get<Ref<host::ItemRefList>>(u"DependentItems");
    }
    void putref_DependentItems(const Ref<host::ItemRefList>& list) override {
        set(u"DependentItems", {list});
    }
    void putref_UnitItem(const Ref<host::ItemRef>& ref) override { set(u"UnitItem", {ref}); }
    void Init(const Ref<host::ItemRef>& ref) override { call(u"Init", {byRef(ref)}); }
    Ref<host::ItemDefinition> get_Definition() override {
        return get<Ref<host::ItemDefinition>>(u"Definition");
    }
};

// ---- menus ----

class MenuItemAdapter final : public Adapter<host::MenuItem> {
  public:
    using Adapter::Adapter;
    void putref_Ref(const Ref<host::ItemRef>& ref) override { set(u"Ref", {ref}); }
    void put_Qualifier(std::int32_t code, bool value) override {
        let(u"Qualifier", {byRef(code), value});
    }
};

class MenuItemListAdapter final : public Adapter<host::MenuItemList> {
  public:
    using Adapter::Adapter;
    void Add(const Ref<host::MenuItem>& item, std::int32_t before, std::int32_t after) override {
        call(u"Add", {byRef(item), byRef(before), byRef(after)});
    }
};

class MenuAdapter final : public Adapter<host::Menu> {
  public:
    using Adapter::Adapter;
    Ref<host::MenuItemList> get_Items() override { return get<Ref<host::MenuItemList>>(u"Items"); }
    void putref_Items(const Ref<host::MenuItemList>& list) override { set(u"Items", {list}); }
    void put_Label(Text text) override { let(u"Label", {text}); }
    void Init(const Ref<host::ItemRef>& ref) override { call(u"Init", {byRef(ref)}); }
    Ref<host::ItemDefinition> get_Definition() override {
        return get<Ref<host::ItemDefinition>>(u"Definition");
    }
};

// ---- item arrays and collections ----

class ArrayElementAdapter final : public Adapter<host::ArrayElement> {
  public:
    using Adapter::Adapter;
    std::int16_t get_Index() override { return get<std::int16_t>(u"Index"); }
    void put_Index(std::int16_t index) override { let(u"Index", {index}); }
    void put_Description(Text text) override { let(u"Description", {text}); }
    void put_Help(Text text) override { let(u"Help", {text}); }
    void putref_Ref(const Ref<host::ItemRef>& ref) override { set(u"Ref", {ref}); }
};

class ArrayElementListAdapter final : public Adapter<host::ArrayElementList> {
  public:
    using Adapter::Adapter;
    void Add(const Ref<host::ArrayElement>& item, std::int32_t before,
             std::int32_t after) override {
        call(u"Add", {byRef(item), byRef(before), byRef(after)});
    }
    std::vector<Ref<host::ArrayElement>> Enumerate() override {
        std::vector<Ref<host::ArrayElement>> out;
        for (const Variant& element : enumerate()) {
            out.push_back(host::require<host::ArrayElement>(element.object(), "ArrayElement"));
        }
        return out;
    }
};

class ItemArrayAdapter final : public Adapter<host::ItemArray> {
  public:
    using Adapter::Adapter;
    Ref<host::ArrayElementList> get_Elements() override {
        return get<Ref<host::ArrayElementList>>(u"Elements");
    }
    void putref_Elements(const Ref<host::ArrayElementList>& list) override {
        set(u"Elements", {list});
    }
    void Init(const Ref<host::ItemRef>& ref) override { call(u"Init", {byRef(ref)}); }
    Ref<host::ItemDefinition> get_Definition() override {
        return get<Ref<host::ItemDefinition>>(u"Definition");
    }
};

class CollectionMemberAdapter final : public Adapter<host::CollectionMember> {
  public:
    using Adapter::Adapter;
    void put_MemberName(Text name) override { let(u"MemberName", {name}); }
    void put_Description(Text text) override { let(u"Description", {text}); }
    void put_Help(Text text) override { let(u"Help", {text}); }
    void putref_Ref(const Ref<host::ItemRef>& ref) override { set(u"Ref", {ref}); }
};

class CollectionMemberListAdapter final : public Adapter<host::CollectionMemberList> {
  public:
    using Adapter::Adapter;
    void Add(const Ref<host::CollectionMember>& item) override { call(u"Add", {byRef(item)}); }
};

class ItemCollectionAdapter final : public Adapter<host::ItemCollection> {
  public:
    using Adapter::Adapter;
    Ref<host::CollectionMemberList> get_Members() override {
        return get<Ref<host::CollectionMemberList>>(u"Members");
    }
    void putref_Members(const Ref<host::CollectionMemberList>& list) override {
        set(u"Members", {list});
    }
    void put_Label(Text text) override { let(u"Label", {text}); }
    void Init(const Ref<host::ItemRef>& ref) override { call(u"Init", {byRef(ref)}); }
    Ref<host::ItemDefinition> get_Definition() override {
        return get<Ref<host::ItemDefinition>>(u"Definition");
    }
};

// ---- methods ----

class MethodClassSetAdapter final : public Adapter<host::MethodClassSet> {
  public:
    using Adapter::Adapter;
    void put_Flag(std::int32_t index, bool value) override { let(u"Flag", {byRef(index), value}); }
};

class MethodAdapter final : public Adapter<host::Method> {
  public:
    using Adapter::Adapter;
    void Init(const Ref<host::ItemRef>& ref) override { call(u"Init", {byRef(ref)}); }
    Ref<host::ItemDefinition> get_Definition() override {
        return get<Ref<host::ItemDefinition>>(u"Definition");
    }
    void put_Label(Text text) override { let(u"Label", {text}); }
    void put_Help(Text text) override { let(u"Help", {text}); }
    Ref<host::MethodClassSet> get_Classes() override {
        return get<Ref<host::MethodClassSet>>(u"Classes");
    }
    bool get_Validity() override { return get<bool>(u"Validity"); }
};

class ByteArrayAdapter final : public Adapter<host::ByteArray> {
  public:
    using Adapter::Adapter;
    void put_Size(std::int32_t size) override { let(u"Size", {size}); }
    std::u16string get_Text() override { return get<std::u16string>(u"Text"); }
    void put_Text(Text text) override { let(u"Text", {text}); }
    std::uint8_t get_Element(std::int32_t index) override {
        return get<std::uint8_t>(u"Element", {index});
    }
};

class MethodContextAdapter final : public Adapter<host::MethodContext> {
  public:
    using Adapter::Adapter;
    std::int16_t get_Status() override { return get<std::int16_t>(u"Status"); }
    Ref<host::Collection> get_AbortMethods() override {
        return get<Ref<host::Collection>>(u"AbortMethods");
    }
    void SetCommStatusHandling(std::uint8_t mask, std::int32_t action) override {
        call(u"SetCommStatusHandling", {mask, action});
    }
    void SetResponseCodeHandling(std::int32_t action) override {
        call(u"SetResponseCodeHandling", {action});
    }
    void SetDeviceStatusHandling(std::uint8_t mask, std::int32_t action) override {
        call(u"SetDeviceStatusHandling", {mask, action});
    }
    void SetNoDeviceHandling(std::int32_t action) override {
        call(u"SetNoDeviceHandling", {action});
    }
    std::int32_t Acknowledge(Text prompt, const Variant& ids) override {
        return call<std::int32_t>(u"Acknowledge", {prompt, ids});
    }
    bool AddAbortMethod(Text name) override { return call<bool>(u"AddAbortMethod", {name}); }
    bool AssignFloat(Text name, float value) override {
        return call<bool>(u"AssignFloat", {name, value});
    }
    bool AssignInteger(Text name, std::int16_t value) override {
        return call<bool>(u"AssignInteger", {name, value});
    }
    void Delay(std::int32_t seconds, Text prompt, const Variant& ids) override {
        call(u"Delay", {seconds, prompt, ids});
    }
    void DisplayResponseStatus(std::int16_t command, std::uint8_t code) override {
        call(u"DisplayResponseStatus", {command, code});
    }
    bool SetFloatValue(Text name, float value) override {
        return call<bool>(u"SetFloatValue", {name, value});
    }
    double FloatValue(Text name) override { return call<double>(u"FloatValue", {name}); }
    double GetFloatValue(Text name) override { return call<double>(u"GetFloatValue", {name}); }
    std::int32_t GetDeviceVariableValue(Text prompt, const Variant& ids, Text name) override {
        return call<std::int32_t>(u"GetDeviceVariableValue", {prompt, ids, name});
    }
    std::int32_t GetLocalVariableValue(Text prompt, const Variant& ids,
                                       const Variant& value) override {
        return call<std::int32_t>(u"GetLocalVariableValue", {prompt, ids, value});
    }
    bool SetIntegerValue(Text name, std::int16_t value) override {
        return call<bool>(u"SetIntegerValue", {name, value});
    }
    std::int16_t GetIntegerValue(Text name) override {
        return call<std::int16_t>(u"GetIntegerValue", {name});
    }
    bool SetLongValue(Text name, std::int32_t value) override {
        return call<bool>(u"SetLongValue", {name, value});
    }
    std::int32_t GetLongValue(Text name) override {
        return call<std::int32_t>(u"GetLongValue", {name});
    }
    bool RemoveAbortMethod(Text name) override { return call<bool>(u"RemoveAbortMethod", {name}); }
    std::int32_t SaveValues() override { return call<std::int32_t>(u"SaveValues"); }
    std::int32_t SelectFromList(Text prompt, const Variant& ids, Text options) override {
        return call<std::int32_t>(u"SelectFromList", {prompt, ids, options});
    }
    std::int32_t Send(std::int16_t command, const Ref<host::ByteArray>& buffer) override {
        return call<std::int32_t>(u"Send", {command, byRef(buffer)});
    }
    std::int32_t SendTransaction(std::int16_t command, std::int16_t transaction) override {
        return call<std::int32_t>(u"SendTransaction", {command, transaction});
    }
    std::int16_t VariableId(Text name) override {
        return call<std::int16_t>(u"VariableId", {name});
    }
    bool AssignVariable(Text destination, Text source) override {
        return call<bool>(u"AssignVariable", {destination, source});
    }
    std::u16string DictionaryString(Text text) override {
        return call<std::u16string>(u"DictionaryString", {text});
    }
    void SetLocals(const Ref<host::Collection>& locals) override {
        call(u"SetLocals", {byRef(locals)});
    }
};

class MethodContextExAdapter final : public Adapter<host::MethodContextEx> {
  public:
    using Adapter::Adapter;
};

// The adapters by interface identifier.
struct AdapterRow {
    host::Guid iid;
    bool declaredByHost; // the host's own identifier: the object must answer QueryInterface
    host::Object* (*make)(IDispatch*);
};
template <class A> host::Object* makeAdapter(IDispatch* d) {
    return new A(d);
}
template <class A> constexpr AdapterRow declared() {
    return {A::kIid, true, &makeAdapter<A>};
}
template <class A> constexpr AdapterRow row() {
    return {A::kIid, false, &makeAdapter<A>};
}

constexpr std::array kAdapters{
    declared<ItemRefAdapter>(),
    declared<ItemDefinitionAdapter>(),
    declared<ItemRegistryAdapter>(),
    declared<ItemListAdapter>(),
    row<ErrorSinkAdapter>(),
    declared<ComponentModelAdapter>(),
    declared<KernelAdapter>(),
    row<CollectionAdapter>(),
    declared<ClassSetAdapter>(),
    declared<EnumItemAdapter>(),
    declared<OutputClassAdapter>(),
    declared<OutputClassListAdapter>(),
    declared<StatusClassSetAdapter>(),
    declared<BitEnumItemAdapter>(),
    declared<IndexListAdapter>(),
    declared<VariableTypeAdapter>(),
    declared<VariableAdapter>(),
    row<DataItemAdapter>(),
    row<DataItemListAdapter>(),
    row<TransactionAdapter>(),
    row<TransactionListAdapter>(),
    row<ResponseCodeAdapter>(),
    row<ResponseCodeListAdapter>(),
    row<CommandAdapter>(),
    row<ItemRefListAdapter>(),
    row<RefreshRelationAdapter>(),
    row<UnitRelationAdapter>(),
    row<MenuItemAdapter>(),
    row<MenuItemListAdapter>(),
    row<MenuAdapter>(),
    row<ArrayElementAdapter>(),
    row<ArrayElementListAdapter>(),
    row<ItemArrayAdapter>(),
    row<CollectionMemberAdapter>(),
    row<CollectionMemberListAdapter>(),
    row<ItemCollectionAdapter>(),
    row<MethodClassSetAdapter>(),
    row<MethodAdapter>(),
    row<ByteArrayAdapter>(),
    row<MethodContextAdapter>(),
    row<MethodContextExAdapter>(),
};

// A foreign object not yet asked for any interface.
class Unknown final : public Foreign {
  public:
    using Foreign::Foreign;
};

} // namespace

host::Object* adapterFor(const host::Guid& iid, IDispatch* dispatch) {
    for (const AdapterRow& r : kAdapters) {
        if (r.iid != iid) {
            continue;
        }
        Ptr<IUnknown> offered;
        if (r.declaredByHost && FAILED(dispatch->QueryInterface(toGuid(iid), offered.outVoid()))) {
            return nullptr;
        }
        return r.make(dispatch);
    }
    return nullptr;
}

host::Ref<host::Object> foreignObject(IDispatch* dispatch) {
    if (dispatch == nullptr) {
        return nullptr;
    }
    if (host::Ref<host::Object> native = nativeObject(dispatch)) {
        return native;
    }
    return host::make<Unknown>(dispatch);
}

} // namespace com
