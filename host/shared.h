// Host objects shared by every item kind: the Kernel (current device state and run-time
// look-ups), the ComponentModel with its registry and error sink, item references,
// definitions and lists, and the general-purpose automation collection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/object.h"
#include "host/variant.h"

namespace host {

// The kind an ItemRef carries (7 does not occur).
enum ItemKind : std::int32_t {
    kVariableKind = 0,
    kCommandKind = 1,
    kMenuKind = 2,
    kEditDisplayKind = 3,
    kMethodKind = 4,
    kRefreshRelationKind = 5,
    kUnitRelationKind = 6,
    kItemArrayKind = 8,
    kCollectionKind = 9,
};

class Variable;
class ItemArray;
class ItemCollection;
class Method;
class MethodContext;

class ItemRef : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{729158C8-9D51-4DB2-96AA-0E9801C2A6FB}");
    static constexpr std::string_view kName = "ItemRef";
    static constexpr Guid kClsid = guid("{65488EEC-01BE-11D5-8151-00E0291221F9}");
    virtual std::u16string get_Name() = 0;
    virtual std::int32_t get_Kind() = 0;
    virtual void Define(std::u16string_view name, std::int32_t kind) = 0;
};

class ItemDefinition : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{C18E4D99-DC67-4A6D-95D3-93CC1E524FC0}");
    static constexpr std::string_view kName = "ItemDefinition";
    virtual Ref<ItemRef> get_Ref() = 0;
    virtual Ref<Variable> get_AsVariable() = 0;
    virtual Ref<Method> get_AsMethod() = 0;
    virtual Ref<ItemArray> get_AsArray() = 0;
    virtual Ref<ItemCollection> get_AsCollection() = 0;
};

class ItemRegistry : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{AB34147E-4AB9-4BAC-94B2-CA14E045AA6A}");
    static constexpr std::string_view kName = "ItemRegistry";
    virtual Ref<ItemDefinition> Find(const Ref<ItemRef>& ref) = 0;
    virtual void Add(const Ref<ItemDefinition>& definition) = 0;
};

class ItemList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{AD40BF40-83D5-4628-9DCA-40D6D81A7B55}");
    static constexpr std::string_view kName = "ItemList";
    static constexpr Guid kClsid = guid("{EC22478D-7E13-42C3-88D6-1C2F7F7BD7D6}");
    // (0, 0) appends; (1, 0) puts the item first.
    virtual void Add(const Ref<ItemRef>& item, std::int32_t before, std::int32_t after) = 0;
};

class ErrorSink : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{FC551F76-3EA8-4BDB-96C0-639D47E11359}");
    static constexpr std::string_view kName = "ErrorSink";
    virtual void ReportError(std::u16string_view text) = 0;
};

class ComponentModel : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{06F7F2DA-823A-488E-BEE9-1B0CEA3A8AB8}");
    static constexpr std::string_view kName = "ComponentModel";
    virtual Ref<MethodContext> CreateMethodContext(const Ref<Object>& obj,
                                                   std::u16string_view name) = 0;
    virtual Ref<ItemRegistry> get_Registry() = 0;
    virtual Ref<ErrorSink> get_ErrorSink() = 0;
};

class Kernel : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{81E3260C-81E3-42E8-BDDA-2DF28035E89A}");
    static constexpr std::string_view kName = "Kernel";
    virtual Ref<Variable> GetVariable(const Ref<ItemRef>& ref) = 0;
    virtual Ref<ItemArray> GetArray(const Ref<ItemRef>& ref) = 0;
    virtual Ref<ItemCollection> GetCollection(const Ref<ItemRef>& ref) = 0;
    // Nothing when the element or member is absent.
    virtual Ref<ItemDefinition> GetArrayElement(const Ref<ItemArray>& view,
                                                const Variant& index) = 0;
    virtual Ref<ItemDefinition> GetCollectionMember(const Ref<ItemCollection>& view,
                                                    const Variant& name) = 0;
    virtual Ref<Method> GetMethod(const Ref<ItemRef>& ref) = 0;
};

// The general-purpose automation collection (Add(Item, Key), Item, Count, enumeration).
// The component brings its own implementation (GetCompilerAttrs, the published locals).
class Collection : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{37D56BFD-F47A-47A0-A7FA-27324B7460A8}");
    static constexpr std::string_view kName = "Collection";
    static constexpr Guid kClsid = guid("{5F290889-3D03-4EE1-A74C-7F25D4933424}");
    virtual void Add(const Variant& item, const Variant& key) = 0;
    // By 1-based position or by key.
    virtual Variant Item(const Variant& index) = 0;
    virtual std::int32_t get_Count() = 0;
    virtual std::vector<Variant> Enumerate() = 0;
};

} // namespace host
