/*
 * Stands in for the host's object model with classes that do nothing but record calls: each method
 * passes its own name and arguments to the attached Trace, if there is one, and then answers with
 * a fixed value. Getters that return objects hand back one shared instance per class, built lazily
 * by sharedOf and gathered in shared(), so every walk through the model reaches the same few
 * objects. Strings come back empty, numbers as zero, validity as true, and lists enumerate as
 * empty. NullLibrary is the way in: Create picks a class from its identifier and returns either
 * that shared instance or a fresh one, depending on the Objects mode, and item hands out shared
 * objects by item kind. setTracing attaches a trace and detaches it again; a single pointer holds
 * the one trace for the whole process.
 */
#include "bench/null_host.h"

namespace bench {

namespace {

// The one trace for the whole process, read by every note call and by NullLibrary::Create; null
// means calls go unrecorded. The caller owns the Trace, and setTracing only stores the pointer.
Trace* current = nullptr;

// Notes one call when a trace is attached; `self` is the object as the interface it was
// called through.
template <class I, class R, class... P, class... A>
void note(std::type_identity_t<I>* self, R (I::*member)(P...), A&&... args) {
    // With no trace attached, a call costs one pointer comparison and the arguments are never
    // forwarded. Benchmarks that run untraced therefore measure almost nothing but the virtual
    // call.
    if (current != nullptr) {
        current->note(self, member, std::forward<A>(args)...);
    }
}

// The objects that getters answer with: one of each class, shared by everything.
struct Shared {
    // Each field holds the object that getters returning this interface answer with. It is the
    // same object sharedOf keeps, so Create in Shared mode hands out these very instances. Classes
    // that no getter returns, such as NullCommand or NullMenu, have no field here.
    Ref<host::ItemRef> itemRef;
    Ref<host::ItemDefinition> definition;
    Ref<host::ItemRegistry> registry;
    Ref<host::ErrorSink> errorSink;
    Ref<host::ClassSet> classSet;
    Ref<host::EnumItem> enumItem;
    Ref<host::StatusClassSet> statusClassSet;
    Ref<host::OutputClassList> outputClassList;
    Ref<host::VariableType> variableType;
    Ref<host::IndexList> indexList;
    Ref<host::Variable> variable;
    Ref<host::DataItemList> dataItemList;
    Ref<host::TransactionList> transactionList;
    Ref<host::ResponseCodeList> responseCodeList;
    Ref<host::MenuItemList> menuItemList;
    Ref<host::ItemRefList> itemRefList;
    Ref<host::ArrayElementList> arrayElementList;
    Ref<host::ItemArray> itemArray;
    Ref<host::CollectionMemberList> memberList;
    Ref<host::ItemCollection> collection;
    Ref<host::MethodClassSet> methodClassSet;
    Ref<host::Method> method;
};
// Declared before its definition because the classes below call it in their getters, while its
// body needs those classes to be complete.
Shared& shared();

// ---- shared objects ----

class NullItemRef final : public host::Implements<host::ItemRef> {
  public:
    // Answers with an empty name and kind 0 whatever Define was given, because Define stores
    // nothing.
    std::u16string get_Name() override {
        note(this, &host::ItemRef::get_Name);
        return {};
    }
    std::int32_t get_Kind() override {
        note(this, &host::ItemRef::get_Kind);
        return 0;
    }
    void Define(std::u16string_view name, std::int32_t kind) override {
        note(this, &host::ItemRef::Define, name, kind);
    }
};

// Every As-getter succeeds whatever the definition stands for. One definition therefore reads as a
// variable, a method, an array and a collection at once, and callers that branch on a null result
// always take the non-null path.
class NullItemDefinition final : public host::Implements<host::ItemDefinition> {
  public:
    Ref<host::ItemRef> get_Ref() override {
        note(this, &host::ItemDefinition::get_Ref);
        // The same itemRef object answers for every definition, so callers comparing references
        // will find them all equal.
        return shared().itemRef;
    }
    Ref<host::Variable> get_AsVariable() override {
        note(this, &host::ItemDefinition::get_AsVariable);
        return shared().variable;
    }
    Ref<host::Method> get_AsMethod() override {
        note(this, &host::ItemDefinition::get_AsMethod);
        return shared().method;
    }
    Ref<host::ItemArray> get_AsArray() override {
        note(this, &host::ItemDefinition::get_AsArray);
        return shared().itemArray;
    }
    Ref<host::ItemCollection> get_AsCollection() override {
        note(this, &host::ItemDefinition::get_AsCollection);
        return shared().collection;
    }
};

// Find answers with the shared definition for any ref, including one never added. Add keeps
// nothing, so registering an item changes no later lookup.
class NullItemRegistry final : public host::Implements<host::ItemRegistry> {
  public:
    Ref<host::ItemDefinition> Find(const Ref<host::ItemRef>& ref) override {
        note(this, &host::ItemRegistry::Find, ref);
        return shared().definition;
    }
    void Add(const Ref<host::ItemDefinition>& definition) override {
        note(this, &host::ItemRegistry::Add, definition);
    }
};

// This class is not among the Shared objects; NullLibrary makes its own instance at construction
// and Create makes more.
class NullItemList final : public host::Implements<host::ItemList> {
  public:
    void Add(const Ref<host::ItemRef>& item, std::int32_t before, std::int32_t after) override {
        note(this, &host::ItemList::Add, item, before, after);
    }
};

class NullErrorSink final : public host::Implements<host::ErrorSink> {
  public:
    void ReportError(std::u16string_view text) override {
        note(this, &host::ErrorSink::ReportError, text);
    }
};

// Makes the registry and error sink reachable as the shared objects, so errors reported through it
// are only noted.
class NullComponentModel final : public host::Implements<host::ComponentModel> {
  public:
    Ref<host::MethodContext> CreateMethodContext(const Ref<host::Object>& obj,
                                                 std::u16string_view name) override {
        note(this, &host::ComponentModel::CreateMethodContext, obj, name);
        // The only getter in this file that answers with null. Code that creates method contexts
        // must cope with an empty reference.
        return nullptr;
    }
    Ref<host::ItemRegistry> get_Registry() override {
        note(this, &host::ComponentModel::get_Registry);
        return shared().registry;
    }
    Ref<host::ErrorSink> get_ErrorSink() override {
        note(this, &host::ComponentModel::get_ErrorSink);
        return shared().errorSink;
    }
};

// Every variable reads as Empty; every array element and collection member is there.
class NullKernel final : public host::Implements<host::Kernel> {
  public:
    // Every lookup ignores its ref and returns the shared object of the asked-for kind, so no
    // lookup ever fails.
    Ref<host::Variable> GetVariable(const Ref<host::ItemRef>& ref) override {
        note(this, &host::Kernel::GetVariable, ref);
        return shared().variable;
    }
    Ref<host::ItemArray> GetArray(const Ref<host::ItemRef>& ref) override {
        note(this, &host::Kernel::GetArray, ref);
        return shared().itemArray;
    }
    Ref<host::ItemCollection> GetCollection(const Ref<host::ItemRef>& ref) override {
        note(this, &host::Kernel::GetCollection, ref);
        return shared().collection;
    }
    // The index or name is only noted. Any element or member, whatever its index or name, resolves
    // to the shared definition.
    Ref<host::ItemDefinition> GetArrayElement(const Ref<host::ItemArray>& view,
                                              const host::Variant& index) override {
        note(this, &host::Kernel::GetArrayElement, view, index);
        return shared().definition;
    }
    Ref<host::ItemDefinition> GetCollectionMember(const Ref<host::ItemCollection>& view,
                                                  const host::Variant& name) override {
        note(this, &host::Kernel::GetCollectionMember, view, name);
        return shared().definition;
    }
    Ref<host::Method> GetMethod(const Ref<host::ItemRef>& ref) override {
        note(this, &host::Kernel::GetMethod, ref);
        return shared().method;
    }
};

// ---- variables ----

class NullClassSet final : public host::Implements<host::ClassSet> {
  public:
    // Flags are not stored; a later read of the class set cannot see them.
    void put_Flag(std::int32_t code, bool value) override {
        note(this, &host::ClassSet::put_Flag, code, value);
    }
};

class NullEnumItem final : public host::Implements<host::EnumItem> {
  public:
    void put_Value(std::int32_t value) override { note(this, &host::EnumItem::put_Value, value); }
    // The description read back is always empty, even after put_Description.
    std::u16string get_Description() override {
        note(this, &host::EnumItem::get_Description);
        return {};
    }
    void put_Description(std::u16string_view text) override {
        note(this, &host::EnumItem::put_Description, text);
    }
    void put_Help(std::u16string_view text) override {
        note(this, &host::EnumItem::put_Help, text);
    }
};

// Not reachable from any getter, only from Create. The list it would be added to drops it anyway.
class NullOutputClass final : public host::Implements<host::OutputClass> {
  public:
    void put_Flag(std::int32_t code, bool value) override {
        note(this, &host::OutputClass::put_Flag, code, value);
    }
    void put_OutputKind(std::int32_t kind) override {
        note(this, &host::OutputClass::put_OutputKind, kind);
    }
};

class NullOutputClassList final : public host::Implements<host::OutputClassList> {
  public:
    void Add(const Ref<host::OutputClass>& item) override {
        note(this, &host::OutputClassList::Add, item);
    }
};

class NullStatusClassSet final : public host::Implements<host::StatusClassSet> {
  public:
    // Returns the shared list whatever putref_OutputClasses was given before, since the setter
    // stores nothing.
    Ref<host::OutputClassList> get_OutputClasses() override {
        note(this, &host::StatusClassSet::get_OutputClasses);
        return shared().outputClassList;
    }
    void putref_OutputClasses(const Ref<host::OutputClassList>& list) override {
        note(this, &host::StatusClassSet::putref_OutputClasses, list);
    }
    void put_Flag(std::int32_t code, bool value) override {
        note(this, &host::StatusClassSet::put_Flag, code, value);
    }
};

// Its getter returns the shared status class set; every setter only notes its argument.
class NullBitEnumItem final : public host::Implements<host::BitEnumItem> {
  public:
    void put_Value(std::int32_t mask) override { note(this, &host::BitEnumItem::put_Value, mask); }
    void put_Description(std::u16string_view text) override {
        note(this, &host::BitEnumItem::put_Description, text);
    }
    void put_Help(std::u16string_view text) override {
        note(this, &host::BitEnumItem::put_Help, text);
    }
    void putref_Classes(const Ref<host::ClassSet>& classes) override {
        note(this, &host::BitEnumItem::putref_Classes, classes);
    }
    // Same shared object for every bit item, so status classes read through different bits are one
    // object.
    Ref<host::StatusClassSet> get_StatusClasses() override {
        note(this, &host::BitEnumItem::get_StatusClasses);
        return shared().statusClassSet;
    }
    void putref_StatusClasses(const Ref<host::StatusClassSet>& classes) override {
        note(this, &host::BitEnumItem::putref_StatusClasses, classes);
    }
    void putref_Actions(const Ref<host::ItemRef>& actions) override {
        note(this, &host::BitEnumItem::putref_Actions, actions);
    }
};

class NullIndexList final : public host::Implements<host::IndexList> {
  public:
    void Add(const host::Variant& value) override { note(this, &host::IndexList::Add, value); }
};

// Every put_ method only notes its argument. The range index given to put_MinValue and
// put_MaxValue is not checked against put_RangeCount, so any index is accepted.
class NullVariableType final : public host::Implements<host::VariableType> {
  public:
    void put_TypeCode(std::int32_t code) override {
        note(this, &host::VariableType::put_TypeCode, code);
    }
    void put_Size(std::int16_t size) override { note(this, &host::VariableType::put_Size, size); }
    void put_RangeCount(std::int16_t count) override {
        note(this, &host::VariableType::put_RangeCount, count);
    }
    void put_MinValue(std::int32_t range, const host::Variant& value) override {
        note(this, &host::VariableType::put_MinValue, range, value);
    }
    void put_MaxValue(std::int32_t range, const host::Variant& value) override {
        note(this, &host::VariableType::put_MaxValue, range, value);
    }
    void put_ScalingFactor(const host::Variant& factor) override {
        note(this, &host::VariableType::put_ScalingFactor, factor);
    }
    void put_DisplayFormat(std::u16string_view format) override {
        note(this, &host::VariableType::put_DisplayFormat, format);
    }
    void put_EditFormat(std::u16string_view format) override {
        note(this, &host::VariableType::put_EditFormat, format);
    }
    void put_DefaultValue(std::int32_t value) override {
        note(this, &host::VariableType::put_DefaultValue, value);
    }
    void put_HighestBit(std::int32_t bit) override {
        note(this, &host::VariableType::put_HighestBit, bit);
    }
    // Returns the shared enum item for any value, including values that AddItem never saw, so
    // lookups of unknown enumerators succeed.
    Ref<host::EnumItem> get_ItemOf(std::int32_t value) override {
        note(this, &host::VariableType::get_ItemOf, value);
        return shared().enumItem;
    }
    void AddItem(std::int32_t value, const Ref<host::EnumItem>& item) override {
        note(this, &host::VariableType::AddItem, value, item);
    }
    void AddBit(std::int32_t mask, const Ref<host::BitEnumItem>& item) override {
        note(this, &host::VariableType::AddBit, mask, item);
    }
    // get_IndexedArray and get_ValidIndexes return shared objects even when their putref_
    // counterparts were never called.
    Ref<host::ItemArray> get_IndexedArray() override {
        note(this, &host::VariableType::get_IndexedArray);
        return shared().itemArray;
    }
    void putref_IndexedArray(const Ref<host::ItemArray>& array) override {
        note(this, &host::VariableType::putref_IndexedArray, array);
    }
    Ref<host::IndexList> get_ValidIndexes() override {
        note(this, &host::VariableType::get_ValidIndexes);
        return shared().indexList;
    }
    void putref_ValidIndexes(const Ref<host::IndexList>& list) override {
        note(this, &host::VariableType::putref_ValidIndexes, list);
    }
};

// The object that Kernel::GetVariable, ItemDefinition::get_AsVariable and item(kVariableKind) all
// return.
class NullVariable final : public host::Implements<host::Variable> {
  public:
    Ref<host::ClassSet> get_Classes() override {
        note(this, &host::Variable::get_Classes);
        return shared().classSet;
    }
    void put_ConstantUnit(std::u16string_view unit) override {
        note(this, &host::Variable::put_ConstantUnit, unit);
    }
    void put_Help(std::u16string_view text) override {
        note(this, &host::Variable::put_Help, text);
    }
    void put_Label(std::u16string_view text) override {
        note(this, &host::Variable::put_Label, text);
    }
    void putref_PreEditActions(const Ref<host::ItemList>& list) override {
        note(this, &host::Variable::putref_PreEditActions, list);
    }
    void putref_PostEditActions(const Ref<host::ItemList>& list) override {
        note(this, &host::Variable::putref_PostEditActions, list);
    }
    void putref_PostReadActions(const Ref<host::ItemList>& list) override {
        note(this, &host::Variable::putref_PostReadActions, list);
    }
    void putref_PostWriteActions(const Ref<host::ItemList>& list) override {
        note(this, &host::Variable::putref_PostWriteActions, list);
    }
    Ref<host::VariableType> get_Type() override {
        note(this, &host::Variable::get_Type);
        return shared().variableType;
    }
    void putref_Type(const Ref<host::VariableType>& type) override {
        note(this, &host::Variable::putref_Type, type);
    }
    // Always valid; put_Validity(false) does not change what this returns.
    bool get_Validity() override {
        note(this, &host::Variable::get_Validity);
        return true;
    }
    void put_Validity(bool valid) override { note(this, &host::Variable::put_Validity, valid); }
    void put_Handling(std::int32_t code, bool value) override {
        note(this, &host::Variable::put_Handling, code, value);
    }
    void Init(const Ref<host::ItemRef>& ref) override { note(this, &host::Variable::Init, ref); }
    Ref<host::ItemDefinition> get_Definition() override {
        note(this, &host::Variable::get_Definition);
        return shared().definition;
    }
    // A default-constructed Variant, with no value ever stored.
    host::Variant get_Value() override {
        note(this, &host::Variable::get_Value);
        return {};
    }
};

// ---- commands ----

class NullDataItem final : public host::Implements<host::DataItem> {
  public:
    // Each setter only notes its argument; no data item keeps state.
    void put_Mask(std::int32_t mask) override { note(this, &host::DataItem::put_Mask, mask); }
    void put_IsIndex(bool value) override { note(this, &host::DataItem::put_IsIndex, value); }
    void put_IsInfo(bool value) override { note(this, &host::DataItem::put_IsInfo, value); }
    void put_Type(std::int32_t type) override { note(this, &host::DataItem::put_Type, type); }
    void put_Constant(const host::Variant& value) override {
        note(this, &host::DataItem::put_Constant, value);
    }
    void putref_Ref(const Ref<host::ItemRef>& ref) override {
        note(this, &host::DataItem::putref_Ref, ref);
    }
};

// Positions given as before and after are noted only. Nothing is inserted, so repeated or
// conflicting positions are accepted.
class NullDataItemList final : public host::Implements<host::DataItemList> {
  public:
    void Add(const Ref<host::DataItem>& item, std::int32_t before, std::int32_t after) override {
        note(this, &host::DataItemList::Add, item, before, after);
    }
};

// Request and reply both return the same shared data item list, so a caller filling both sees one
// object twice.
class NullTransaction final : public host::Implements<host::Transaction> {
  public:
    void put_Number(std::int16_t number) override {
        note(this, &host::Transaction::put_Number, number);
    }
    Ref<host::DataItemList> get_Request() override {
        note(this, &host::Transaction::get_Request);
        return shared().dataItemList;
    }
    void putref_Request(const Ref<host::DataItemList>& list) override {
        note(this, &host::Transaction::putref_Request, list);
    }
    Ref<host::DataItemList> get_Reply() override {
        note(this, &host::Transaction::get_Reply);
        return shared().dataItemList;
    }
    void putref_Reply(const Ref<host::DataItemList>& list) override {
        note(this, &host::Transaction::putref_Reply, list);
    }
};

// Added transactions are dropped; the list read back through Command::get_Transactions is the
// shared, stateless one.
class NullTransactionList final : public host::Implements<host::TransactionList> {
  public:
    void Add(const Ref<host::Transaction>& item) override {
        note(this, &host::TransactionList::Add, item);
    }
};

// Reachable only through Create; every property is noted and discarded.
class NullResponseCode final : public host::Implements<host::ResponseCode> {
  public:
    void put_Value(std::int16_t value) override {
        note(this, &host::ResponseCode::put_Value, value);
    }
    void put_Description(std::u16string_view text) override {
        note(this, &host::ResponseCode::put_Description, text);
    }
    void put_Help(std::u16string_view text) override {
        note(this, &host::ResponseCode::put_Help, text);
    }
    void put_Type(std::int32_t type) override { note(this, &host::ResponseCode::put_Type, type); }
};

class NullResponseCodeList final : public host::Implements<host::ResponseCodeList> {
  public:
    void Add(const Ref<host::ResponseCode>& item) override {
        note(this, &host::ResponseCodeList::Add, item);
    }
};

// Not in Shared: item(kCommandKind) and Create in Shared mode both give the sharedOf instance
// directly.
class NullCommand final : public host::Implements<host::Command> {
  public:
    void put_Number(std::int16_t number) override {
        note(this, &host::Command::put_Number, number);
    }
    // Transactions and response codes come back as shared lists, whatever the command number.
    Ref<host::TransactionList> get_Transactions() override {
        note(this, &host::Command::get_Transactions);
        return shared().transactionList;
    }
    Ref<host::ResponseCodeList> get_ResponseCodes() override {
        note(this, &host::Command::get_ResponseCodes);
        return shared().responseCodeList;
    }
    void putref_ResponseCodes(const Ref<host::ResponseCodeList>& list) override {
        note(this, &host::Command::putref_ResponseCodes, list);
    }
    // Init only notes its ref; get_Definition afterwards still returns the shared definition, not
    // one tied to that ref.
    void Init(const Ref<host::ItemRef>& ref) override { note(this, &host::Command::Init, ref); }
    void put_Operation(std::int32_t operation) override {
        note(this, &host::Command::put_Operation, operation);
    }
    Ref<host::ItemDefinition> get_Definition() override {
        note(this, &host::Command::get_Definition);
        return shared().definition;
    }
};

// ---- relations ----

class NullItemRefList final : public host::Implements<host::ItemRefList> {
  public:
    // Only notes each added ref; nothing is kept.
    void Add(const Ref<host::ItemRef>& item) override { note(this, &host::ItemRefList::Add, item); }
};

// Update and watch items return the very same shared list, so the two are indistinguishable to a
// caller.
class NullRefreshRelation final : public host::Implements<host::RefreshRelation> {
  public:
    Ref<host::ItemRefList> get_UpdateItems() override {
        note(this, &host::RefreshRelation::get_UpdateItems);
        return shared().itemRefList;
    }
    void putref_UpdateItems(const Ref<host::ItemRefList>& list) override {
        note(this, &host::RefreshRelation::putref_UpdateItems, list);
    }
    Ref<host::ItemRefList> get_WatchItems() override {
        note(this, &host::RefreshRelation::get_WatchItems);
        return shared().itemRefList;
    }
    void putref_WatchItems(const Ref<host::ItemRefList>& list) override {
        note(this, &host::RefreshRelation::putref_WatchItems, list);
    }
    void Init(const Ref<host::ItemRef>& ref) override {
        note(this, &host::RefreshRelation::Init, ref);
    }
    Ref<host::ItemDefinition> get_Definition() override {
        note(this, &host::RefreshRelation::get_Definition);
        return shared().definition;
    }
};

// Dependent items share that same list as well, and the unit item given to putref_UnitItem is not
// kept.
class NullUnitRelation final : public host::Implements<host::UnitRelation> {
  public:
    Ref<host::ItemRefList> get_DependentItems() override {
        note(this, &host::UnitRelation::get_DependentItems);
        return shared().itemRefList;
    }
    void putref_DependentItems(const Ref<host::ItemRefList>& list) override {
        note(this, &host::UnitRelation::putref_DependentItems, list);
    }
    void putref_UnitItem(const Ref<host::ItemRef>& ref) override {
        note(this, &host::UnitRelation::putref_UnitItem, ref);
    }
    void Init(const Ref<host::ItemRef>& ref) override {
        note(this, &host::UnitRelation::Init, ref);
    }
    Ref<host::ItemDefinition> get_Definition() override {
        note(this, &host::UnitRelation::get_Definition);
        return shared().definition;
    }
};

// ---- menus ----

class NullMenuItem final : public host::Implements<host::MenuItem> {
  public:
    // Menu items exist only through Create; the menu's list drops them.
    void putref_Ref(const Ref<host::ItemRef>& ref) override {
        note(this, &host::MenuItem::putref_Ref, ref);
    }
    void put_Qualifier(std::int32_t code, bool value) override {
        note(this, &host::MenuItem::put_Qualifier, code, value);
    }
};

class NullMenuItemList final : public host::Implements<host::MenuItemList> {
  public:
    void Add(const Ref<host::MenuItem>& item, std::int32_t before, std::int32_t after) override {
        note(this, &host::MenuItemList::Add, item, before, after);
    }
};

// The menu's item list is the shared menu item list, whatever putref_Items stored before.
class NullMenu final : public host::Implements<host::Menu> {
  public:
    Ref<host::MenuItemList> get_Items() override {
        note(this, &host::Menu::get_Items);
        return shared().menuItemList;
    }
    void putref_Items(const Ref<host::MenuItemList>& list) override {
        note(this, &host::Menu::putref_Items, list);
    }
    void put_Label(std::u16string_view text) override { note(this, &host::Menu::put_Label, text); }
    void Init(const Ref<host::ItemRef>& ref) override { note(this, &host::Menu::Init, ref); }
    Ref<host::ItemDefinition> get_Definition() override {
        note(this, &host::Menu::get_Definition);
        return shared().definition;
    }
};

// ---- item arrays and collections ----

class NullArrayElement final : public host::Implements<host::ArrayElement> {
  public:
    // Always index 0, whatever put_Index received.
    std::int16_t get_Index() override {
        note(this, &host::ArrayElement::get_Index);
        return 0;
    }
    void put_Index(std::int16_t index) override {
        note(this, &host::ArrayElement::put_Index, index);
    }
    void put_Description(std::u16string_view text) override {
        note(this, &host::ArrayElement::put_Description, text);
    }
    void put_Help(std::u16string_view text) override {
        note(this, &host::ArrayElement::put_Help, text);
    }
    void putref_Ref(const Ref<host::ItemRef>& ref) override {
        note(this, &host::ArrayElement::putref_Ref, ref);
    }
};

class NullArrayElementList final : public host::Implements<host::ArrayElementList> {
  public:
    void Add(const Ref<host::ArrayElement>& item, std::int32_t before,
             std::int32_t after) override {
        note(this, &host::ArrayElementList::Add, item, before, after);
    }
    // Always an empty vector, so a walk over an array's elements visits none even though
    // get_Elements returned a list.
    std::vector<Ref<host::ArrayElement>> Enumerate() override {
        note(this, &host::ArrayElementList::Enumerate);
        return {};
    }
};

// The object that Kernel::GetArray, ItemDefinition::get_AsArray and VariableType::get_IndexedArray
// all return.
class NullItemArray final : public host::Implements<host::ItemArray> {
  public:
    Ref<host::ArrayElementList> get_Elements() override {
        note(this, &host::ItemArray::get_Elements);
        return shared().arrayElementList;
    }
    void putref_Elements(const Ref<host::ArrayElementList>& list) override {
        note(this, &host::ItemArray::putref_Elements, list);
    }
    void Init(const Ref<host::ItemRef>& ref) override { note(this, &host::ItemArray::Init, ref); }
    Ref<host::ItemDefinition> get_Definition() override {
        note(this, &host::ItemArray::get_Definition);
        return shared().definition;
    }
};

// Reachable only through Create; the member name and texts are noted and dropped.
class NullCollectionMember final : public host::Implements<host::CollectionMember> {
  public:
    void put_MemberName(std::u16string_view name) override {
        note(this, &host::CollectionMember::put_MemberName, name);
    }
    void put_Description(std::u16string_view text) override {
        note(this, &host::CollectionMember::put_Description, text);
    }
    void put_Help(std::u16string_view text) override {
        note(this, &host::CollectionMember::put_Help, text);
    }
    void putref_Ref(const Ref<host::ItemRef>& ref) override {
        note(this, &host::CollectionMember::putref_Ref, ref);
    }
};

class NullCollectionMemberList final : public host::Implements<host::CollectionMemberList> {
  public:
    void Add(const Ref<host::CollectionMember>& item) override {
        note(this, &host::CollectionMemberList::Add, item);
    }
};

// The members list is shared, and Kernel::GetCollectionMember answers for any name without
// consulting it.
class NullItemCollection final : public host::Implements<host::ItemCollection> {
  public:
    Ref<host::CollectionMemberList> get_Members() override {
        note(this, &host::ItemCollection::get_Members);
        return shared().memberList;
    }
    void putref_Members(const Ref<host::CollectionMemberList>& list) override {
        note(this, &host::ItemCollection::putref_Members, list);
    }
    void put_Label(std::u16string_view text) override {
        note(this, &host::ItemCollection::put_Label, text);
    }
    void Init(const Ref<host::ItemRef>& ref) override {
        note(this, &host::ItemCollection::Init, ref);
    }
    Ref<host::ItemDefinition> get_Definition() override {
        note(this, &host::ItemCollection::get_Definition);
        return shared().definition;
    }
};

// ---- methods ----

class NullMethodClassSet final : public host::Implements<host::MethodClassSet> {
  public:
    // The flag index is noted without a range check.
    void put_Flag(std::int32_t index, bool value) override {
        note(this, &host::MethodClassSet::put_Flag, index, value);
    }
};

class NullMethod final : public host::Implements<host::Method> {
  public:
    void Init(const Ref<host::ItemRef>& ref) override { note(this, &host::Method::Init, ref); }
    Ref<host::ItemDefinition> get_Definition() override {
        note(this, &host::Method::get_Definition);
        return shared().definition;
    }
    void put_Label(std::u16string_view text) override {
        note(this, &host::Method::put_Label, text);
    }
    void put_Help(std::u16string_view text) override { note(this, &host::Method::put_Help, text); }
    Ref<host::MethodClassSet> get_Classes() override {
        note(this, &host::Method::get_Classes);
        return shared().methodClassSet;
    }
    // Always valid, like NullVariable.
    bool get_Validity() override {
        note(this, &host::Method::get_Validity);
        return true;
    }
};

// The one shared object of class T, made on first use and kept for the process.
template <class T> const Ref<T>& sharedOf() {
    // Made with new and never deleted, so the object outlives static destruction and references
    // handed out stay usable while the process exits. Each T instantiates its own static, and the
    // language makes its first initialisation happen once even under concurrent first calls.
    static const auto* const object = new Ref<T>(host::make<T>());
    return *object;
}

Shared& shared() {
    // Built once on first call and kept for the process. Each field copies the reference sharedOf
    // holds, so shared().variable and sharedOf<NullVariable>() are the same object.
    static Shared* const objects = [] {
        auto* s = new Shared;
        s->itemRef = sharedOf<NullItemRef>();
        s->definition = sharedOf<NullItemDefinition>();
        s->registry = sharedOf<NullItemRegistry>();
        s->errorSink = sharedOf<NullErrorSink>();
        s->classSet = sharedOf<NullClassSet>();
        s->enumItem = sharedOf<NullEnumItem>();
        s->statusClassSet = sharedOf<NullStatusClassSet>();
        s->outputClassList = sharedOf<NullOutputClassList>();
        s->variableType = sharedOf<NullVariableType>();
        s->indexList = sharedOf<NullIndexList>();
        s->variable = sharedOf<NullVariable>();
        s->dataItemList = sharedOf<NullDataItemList>();
        s->transactionList = sharedOf<NullTransactionList>();
        s->responseCodeList = sharedOf<NullResponseCodeList>();
        s->menuItemList = sharedOf<NullMenuItemList>();
        s->itemRefList = sharedOf<NullItemRefList>();
        s->arrayElementList = sharedOf<NullArrayElementList>();
        s->itemArray = sharedOf<NullItemArray>();
        s->memberList = sharedOf<NullCollectionMemberList>();
        s->collection = sharedOf<NullItemCollection>();
        s->methodClassSet = sharedOf<NullMethodClassSet>();
        s->method = sharedOf<NullMethod>();
        return s;
    }();
    return *objects;
}

// In Shared mode, every Create of one class returns the same object, so a trace sees one self
// address. Otherwise each call makes a new object: two Creates of Variable give two distinct
// addresses in the trace.
template <class T> Ref<host::Object> pick(NullLibrary::Objects objects) {
    if (objects == NullLibrary::Objects::Shared) {
        return sharedOf<T>();
    }
    return host::make<T>();
}

// By class identifier, as CoCreateInstance finds a class; the first part of each identifier
// is unique among the creatable classes.
Ref<host::Object> createNull(const host::Guid& clsid, NullLibrary::Objects o) {
    // Switching on data1 alone means any identifier whose first part matches one of these picks
    // that class, whatever its other parts. Case labels must be distinct constants, so two classes
    // with equal data1 would not compile. Interfaces reached only through getters, such as the
    // registry or the class set, have no case and throw.
    switch (clsid.data1) {
    case host::ItemRef::kClsid.data1:
        return pick<NullItemRef>(o);
    case host::ItemList::kClsid.data1:
        return pick<NullItemList>(o);
    case host::Variable::kClsid.data1:
        return pick<NullVariable>(o);
    case host::VariableType::kClsid.data1:
        return pick<NullVariableType>(o);
    case host::EnumItem::kClsid.data1:
        return pick<NullEnumItem>(o);
    case host::BitEnumItem::kClsid.data1:
        return pick<NullBitEnumItem>(o);
    case host::StatusClassSet::kClsid.data1:
        return pick<NullStatusClassSet>(o);
    case host::OutputClassList::kClsid.data1:
        return pick<NullOutputClassList>(o);
    case host::OutputClass::kClsid.data1:
        return pick<NullOutputClass>(o);
    case host::IndexList::kClsid.data1:
        return pick<NullIndexList>(o);
    case host::Command::kClsid.data1:
        return pick<NullCommand>(o);
    case host::Transaction::kClsid.data1:
        return pick<NullTransaction>(o);
    case host::DataItemList::kClsid.data1:
        return pick<NullDataItemList>(o);
    case host::DataItem::kClsid.data1:
        return pick<NullDataItem>(o);
    case host::ResponseCodeList::kClsid.data1:
        return pick<NullResponseCodeList>(o);
    case host::ResponseCode::kClsid.data1:
        return pick<NullResponseCode>(o);
    case host::RefreshRelation::kClsid.data1:
        return pick<NullRefreshRelation>(o);
    case host::UnitRelation::kClsid.data1:
        return pick<NullUnitRelation>(o);
    case host::ItemRefList::kClsid.data1:
        return pick<NullItemRefList>(o);
    case host::Menu::kClsid.data1:
        return pick<NullMenu>(o);
    case host::MenuItemList::kClsid.data1:
        return pick<NullMenuItemList>(o);
    case host::MenuItem::kClsid.data1:
        return pick<NullMenuItem>(o);
    case host::ItemArray::kClsid.data1:
        return pick<NullItemArray>(o);
    case host::ArrayElementList::kClsid.data1:
        return pick<NullArrayElementList>(o);
    case host::ArrayElement::kClsid.data1:
        return pick<NullArrayElement>(o);
    case host::ItemCollection::kClsid.data1:
        return pick<NullItemCollection>(o);
    case host::CollectionMemberList::kClsid.data1:
        return pick<NullCollectionMemberList>(o);
    case host::CollectionMember::kClsid.data1:
        return pick<NullCollectionMember>(o);
    case host::Method::kClsid.data1:
        return pick<NullMethod>(o);
    default:
        break;
    }
    // Reached only from the default branch, for an identifier whose first part matches no class
    // above.
    throw host::Error(host::kFail, u"The null host has no such creatable class");
}

} // namespace

// The trace attached now, or null; it reads the same pointer that note checks.
Trace* tracing() {
    return current;
}

// Passing null detaches the trace. The Trace must outlive the span in which it is attached,
// because calls dereference it without taking ownership.
void setTracing(Trace* trace) {
    current = trace;
}

// The kernel, the component model and the item list are made fresh for each library, in either
// Objects mode. Only Create and item consult the mode or the shared objects.
NullLibrary::NullLibrary(Objects objects)
    : objects_(objects), kernel_(host::make<NullKernel>()),
      model_(host::make<NullComponentModel>()), list_(host::make<NullItemList>()) {}

NullLibrary::~NullLibrary() = default;

Ref<host::Object> NullLibrary::Create(const host::Guid& clsid, std::string_view name) {
    // The cast records the call against the object as host::Library, the interface it was called
    // through, in the same way note passes self for the other classes. The name is traced but
    // plays no part in choosing the class.
    if (current != nullptr) {
        current->note(static_cast<host::Library*>(this), &host::Library::Create, clsid, name);
    }
    // May throw host::Error for an unknown identifier; the call is already traced by then.
    return createNull(clsid, objects_);
}

// Ignores objects_: every kind maps to the process-wide shared object of its class.
Ref<host::Object> NullLibrary::item(host::ItemKind kind) const {
    switch (kind) {
    case host::kVariableKind:
        return sharedOf<NullVariable>();
    case host::kCommandKind:
        return sharedOf<NullCommand>();
    case host::kMenuKind:
        return sharedOf<NullMenu>();
    case host::kMethodKind:
        return sharedOf<NullMethod>();
    case host::kUnitRelationKind:
        return sharedOf<NullUnitRelation>();
    case host::kItemArrayKind:
        return sharedOf<NullItemArray>();
    case host::kCollectionKind:
        return sharedOf<NullItemCollection>();
    // Refresh relations and edit displays both fall through to the final return. Any value outside
    // the listed cases ends there too, so kEditDisplayKind and unknown kinds get
    // NullRefreshRelation.
    case host::kRefreshRelationKind:
    case host::kEditDisplayKind:
        break;
    }
    return sharedOf<NullRefreshRelation>();
}

} // namespace bench
