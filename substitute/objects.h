// In-memory host objects. Each member records itself through the Recorder and then keeps
// what was set in plain public fields, which tests and tools read directly.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "substitute/recorder.h"

namespace substitute {

using host::Ref;
using host::Variant;

// Base of every substitute object: the recorder it reports to, and its host class name.
template <class First, class... More>
class Hosted : public host::Implements<First, More...>, public Tracked {
  public:
    explicit Hosted(std::shared_ptr<Recorder> recorder) : recorder_(std::move(recorder)) {}
    [[nodiscard]] std::string_view TypeName() const noexcept override { return First::kName; }

  protected:
    [[nodiscard]] Recorder& rec() const { return *recorder_; }
    [[nodiscard]] const std::shared_ptr<Recorder>& recorder() const { return recorder_; }

  private:
    std::shared_ptr<Recorder> recorder_;
};

// Inserts at the front for (1, 0), appends otherwise.
template <class T> void insertAt(std::vector<T>& items, T item, std::int32_t before) {
    if (before == 1) {
        items.insert(items.begin(), std::move(item));
    } else {
        items.push_back(std::move(item));
    }
}

class ItemRef final : public Hosted<host::ItemRef> {
  public:
    using Hosted::Hosted;
    std::u16string get_Name() override { return rec().get(*this, "Name", name); }
    std::int32_t get_Kind() override { return rec().get(*this, "Kind", kind); }
    void Define(std::u16string_view n, std::int32_t k) override {
        rec().call(*this, "Define", n, k);
        name = n;
        kind = k;
    }
    std::u16string name;
    std::int32_t kind = -1;
};

class ItemList final : public Hosted<host::ItemList> {
  public:
    using Hosted::Hosted;
    void Add(const Ref<host::ItemRef>& item, std::int32_t before, std::int32_t after) override {
        rec().call(*this, "Add", item, before, after);
        insertAt(items, item, before);
    }
    std::vector<Ref<host::ItemRef>> items;
};

class ItemDefinition final : public Hosted<host::ItemDefinition> {
  public:
    ItemDefinition(std::shared_ptr<Recorder> r, host::Object* owner)
        : Hosted(std::move(r)), owner_(owner) {}
    Ref<host::ItemRef> get_Ref() override { return rec().get(*this, "Ref", ref); }
    Ref<host::Variable> get_AsVariable() override {
        return rec().get(*this, "AsVariable", as<host::Variable>());
    }
    Ref<host::Method> get_AsMethod() override {
        return rec().get(*this, "AsMethod", as<host::Method>());
    }
    Ref<host::ItemArray> get_AsArray() override {
        return rec().get(*this, "AsArray", as<host::ItemArray>());
    }
    Ref<host::ItemCollection> get_AsCollection() override {
        return rec().get(*this, "AsCollection", as<host::ItemCollection>());
    }
    // The item this definition belongs to (not owned: the item owns its definition).
    [[nodiscard]] host::Object* owner() const { return owner_; }
    Ref<host::ItemRef> ref;

  private:
    template <class T> Ref<T> as() const { return Ref<T>::share(dynamic_cast<T*>(owner_)); }
    host::Object* owner_;
};

// The shared shape of registered items: Init binds the reference, Definition hands out the
// generic item. The definition refers back to its item without owning it.
template <class I> class Item : public Hosted<I> {
  public:
    explicit Item(std::shared_ptr<Recorder> r)
        : Hosted<I>(r), definition(host::make<ItemDefinition>(r, this)) {}
    void Init(const Ref<host::ItemRef>& r) override {
        this->rec().call(*this, "Init", r);
        ref = r;
        definition->ref = r;
    }
    Ref<host::ItemDefinition> get_Definition() override {
        return this->rec().get(*this, "Definition", Ref<host::ItemDefinition>(definition));
    }
    [[nodiscard]] const std::u16string& name() const {
        static const std::u16string none;
        return ref ? static_cast<ItemRef*>(ref.get())->name : none;
    }
    Ref<host::ItemRef> ref;
    Ref<ItemDefinition> definition;
};

// ---- variables ----

class ClassSet final : public Hosted<host::ClassSet> {
  public:
    using Hosted::Hosted;
    void put_Flag(std::int32_t code, bool value) override {
        rec().let(*this, "Flag", code, value);
        flags[code] = value;
    }
    std::map<std::int32_t, bool> flags;
};

class EnumItem final : public Hosted<host::EnumItem> {
  public:
    using Hosted::Hosted;
    void put_Value(std::int32_t v) override {
        rec().let(*this, "Value", v);
        value = v;
    }
    std::u16string get_Description() override {
        return rec().get(*this, "Description", description);
    }
    void put_Description(std::u16string_view t) override {
        rec().let(*this, "Description", t);
        description = t;
    }
    void put_Help(std::u16string_view t) override {
        rec().let(*this, "Help", t);
        help = t;
    }
    std::int32_t value = 0;
    std::u16string description, help;
};

class OutputClass final : public Hosted<host::OutputClass> {
  public:
    using Hosted::Hosted;
    void put_Flag(std::int32_t code, bool v) override {
        rec().let(*this, "Flag", code, v);
        flags[code] = v;
    }
    void put_OutputKind(std::int32_t k) override {
        rec().let(*this, "OutputKind", k);
        kind = k;
    }
    std::map<std::int32_t, bool> flags;
    std::int32_t kind = -1;
};

class OutputClassList final : public Hosted<host::OutputClassList> {
  public:
    using Hosted::Hosted;
    void Add(const Ref<host::OutputClass>& item) override {
        rec().call(*this, "Add", item);
        items.push_back(item);
    }
    std::vector<Ref<host::OutputClass>> items;
};

class StatusClassSet final : public Hosted<host::StatusClassSet> {
  public:
    using Hosted::Hosted;
    Ref<host::OutputClassList> get_OutputClasses() override {
        return rec().get(*this, "OutputClasses", outputClasses);
    }
    void putref_OutputClasses(const Ref<host::OutputClassList>& l) override {
        rec().set(*this, "OutputClasses", l);
        outputClasses = l;
    }
    void put_Flag(std::int32_t code, bool v) override {
        rec().let(*this, "Flag", code, v);
        flags[code] = v;
    }
    Ref<host::OutputClassList> outputClasses;
    std::map<std::int32_t, bool> flags;
};

class BitEnumItem final : public Hosted<host::BitEnumItem> {
  public:
    using Hosted::Hosted;
    void put_Value(std::int32_t v) override {
        rec().let(*this, "Value", v);
        value = v;
    }
    void put_Description(std::u16string_view t) override {
        rec().let(*this, "Description", t);
        description = t;
    }
    void put_Help(std::u16string_view t) override {
        rec().let(*this, "Help", t);
        help = t;
    }
    void putref_Classes(const Ref<host::ClassSet>& c) override {
        rec().set(*this, "Classes", c);
        classes = c;
    }
    Ref<host::StatusClassSet> get_StatusClasses() override {
        return rec().get(*this, "StatusClasses", statusClasses);
    }
    void putref_StatusClasses(const Ref<host::StatusClassSet>& c) override {
        rec().set(*this, "StatusClasses", c);
        statusClasses = c;
    }
    void putref_Actions(const Ref<host::ItemRef>& a) override {
        rec().set(*this, "Actions", a);
        actions = a;
    }
    std::int32_t value = 0;
    std::u16string description, help;
    Ref<host::ClassSet> classes;
    Ref<host::StatusClassSet> statusClasses;
    Ref<host::ItemRef> actions;
};

class IndexList final : public Hosted<host::IndexList> {
  public:
    using Hosted::Hosted;
    void Add(const Variant& v) override {
        rec().call(*this, "Add", v);
        values.push_back(v);
    }
    std::vector<Variant> values;
};

class VariableType final : public Hosted<host::VariableType> {
  public:
    using Hosted::Hosted;
    void put_TypeCode(std::int32_t c) override {
        rec().let(*this, "TypeCode", c);
        typeCode = c;
    }
    void put_Size(std::int16_t s) override {
        rec().let(*this, "Size", s);
        size = s;
    }
    void put_RangeCount(std::int16_t c) override {
        rec().let(*this, "RangeCount", c);
        rangeCount = c;
    }
    void put_MinValue(std::int32_t range, const Variant& v) override {
        rec().let(*this, "MinValue", range, v);
        minValue[range] = v;
    }
    void put_MaxValue(std::int32_t range, const Variant& v) override {
        rec().let(*this, "MaxValue", range, v);
        maxValue[range] = v;
    }
    void put_ScalingFactor(const Variant& v) override {
        rec().let(*this, "ScalingFactor", v);
        scalingFactor = v;
    }
    void put_DisplayFormat(std::u16string_view f) override {
        rec().let(*this, "DisplayFormat", f);
        displayFormat = f;
    }
    void put_EditFormat(std::u16string_view f) override {
        rec().let(*this, "EditFormat", f);
        editFormat = f;
    }
    void put_DefaultValue(std::int32_t v) override {
        rec().let(*this, "DefaultValue", v);
        defaultValue = v;
    }
    void put_HighestBit(std::int32_t b) override {
        rec().let(*this, "HighestBit", b);
        highestBit = b;
    }
    Ref<host::EnumItem> get_ItemOf(std::int32_t v) override {
        Ref<host::EnumItem> found;
        for (const auto& [value, item] : items) {
            if (value == v) {
                found = item;
                break;
            }
        }
        return rec().get(*this, "ItemOf", found, v);
    }
    void AddItem(std::int32_t v, const Ref<host::EnumItem>& item) override {
        rec().call(*this, "AddItem", v, item);
        items.emplace_back(v, item);
    }
    void AddBit(std::int32_t mask, const Ref<host::BitEnumItem>& item) override {
        rec().call(*this, "AddBit", mask, item);
        bits.emplace_back(mask, item);
    }
    Ref<host::ItemArray> get_IndexedArray() override {
        return rec().get(*this, "IndexedArray", indexedArray);
    }
    void putref_IndexedArray(const Ref<host::ItemArray>& a) override {
        rec().set(*this, "IndexedArray", a);
        indexedArray = a;
    }
    Ref<host::IndexList> get_ValidIndexes() override {
        return rec().get(*this, "ValidIndexes", validIndexes);
    }
    void putref_ValidIndexes(const Ref<host::IndexList>& l) override {
        rec().set(*this, "ValidIndexes", l);
        validIndexes = l;
    }
    std::optional<std::int32_t> typeCode;
    std::optional<std::int16_t> size, rangeCount;
    std::map<std::int32_t, Variant> minValue, maxValue;
    Variant scalingFactor;
    std::optional<std::u16string> displayFormat, editFormat;
    std::optional<std::int32_t> defaultValue, highestBit;
    std::vector<std::pair<std::int32_t, Ref<host::EnumItem>>> items;
    std::vector<std::pair<std::int32_t, Ref<host::BitEnumItem>>> bits;
    Ref<host::ItemArray> indexedArray;
    Ref<host::IndexList> validIndexes;
};

class Host;

class Variable final : public Item<host::Variable> {
  public:
    Variable(const std::shared_ptr<Recorder>& r, Host* host);
    Ref<host::ClassSet> get_Classes() override { return rec().get(*this, "Classes", classes); }
    void put_ConstantUnit(std::u16string_view u) override {
        rec().let(*this, "ConstantUnit", u);
        constantUnit = u;
    }
    void put_Help(std::u16string_view t) override {
        rec().let(*this, "Help", t);
        help = t;
    }
    void put_Label(std::u16string_view t) override {
        rec().let(*this, "Label", t);
        label = t;
    }
    void putref_PreEditActions(const Ref<host::ItemList>& l) override {
        rec().set(*this, "PreEditActions", l);
        preEditActions = l;
    }
    void putref_PostEditActions(const Ref<host::ItemList>& l) override {
        rec().set(*this, "PostEditActions", l);
        postEditActions = l;
    }
    void putref_PostReadActions(const Ref<host::ItemList>& l) override {
        rec().set(*this, "PostReadActions", l);
        postReadActions = l;
    }
    void putref_PostWriteActions(const Ref<host::ItemList>& l) override {
        rec().set(*this, "PostWriteActions", l);
        postWriteActions = l;
    }
    Ref<host::VariableType> get_Type() override { return rec().get(*this, "Type", type); }
    void putref_Type(const Ref<host::VariableType>& t) override {
        rec().set(*this, "Type", t);
        type = t;
    }
    bool get_Validity() override { return rec().get(*this, "Validity", validity); }
    void put_Validity(bool v) override {
        rec().let(*this, "Validity", v);
        validity = v;
    }
    void put_Handling(std::int32_t code, bool v) override {
        rec().let(*this, "Handling", code, v);
        handling[code] = v;
    }
    Variant get_Value() override;

    Ref<ClassSet> classes;
    Ref<host::VariableType> type;
    std::optional<std::u16string> label, help, constantUnit;
    Ref<host::ItemList> preEditActions, postEditActions, postReadActions, postWriteActions;
    bool validity = true;
    std::map<std::int32_t, bool> handling;

  private:
    Host* host_;
};

// ---- commands ----

class DataItem final : public Hosted<host::DataItem> {
  public:
    using Hosted::Hosted;
    void put_Mask(std::int32_t m) override {
        rec().let(*this, "Mask", m);
        mask = m;
    }
    void put_IsIndex(bool v) override {
        rec().let(*this, "IsIndex", v);
        isIndex = v;
    }
    void put_IsInfo(bool v) override {
        rec().let(*this, "IsInfo", v);
        isInfo = v;
    }
    void put_Type(std::int32_t t) override {
        rec().let(*this, "Type", t);
        type = t;
    }
    void put_Constant(const Variant& v) override {
        rec().let(*this, "Constant", v);
        constant = v;
    }
    void putref_Ref(const Ref<host::ItemRef>& r) override {
        rec().set(*this, "Ref", r);
        ref = r;
        refSet = true;
    }
    std::optional<std::int32_t> mask, type;
    bool isIndex = false, isInfo = false, refSet = false;
    Variant constant;
    Ref<host::ItemRef> ref;
};

class DataItemList final : public Hosted<host::DataItemList> {
  public:
    using Hosted::Hosted;
    void Add(const Ref<host::DataItem>& item, std::int32_t before, std::int32_t after) override {
        rec().call(*this, "Add", item, before, after);
        insertAt(items, item, before);
    }
    std::vector<Ref<host::DataItem>> items;
};

class Transaction final : public Hosted<host::Transaction> {
  public:
    using Hosted::Hosted;
    void put_Number(std::int16_t n) override {
        rec().let(*this, "Number", n);
        number = n;
    }
    Ref<host::DataItemList> get_Request() override { return rec().get(*this, "Request", request); }
    void putref_Request(const Ref<host::DataItemList>& l) override {
        rec().set(*this, "Request", l);
        request = l;
    }
    Ref<host::DataItemList> get_Reply() override { return rec().get(*this, "Reply", reply); }
    void putref_Reply(const Ref<host::DataItemList>& l) override {
        rec().set(*this, "Reply", l);
        reply = l;
    }
    std::optional<std::int16_t> number;
    Ref<host::DataItemList> request, reply;
};

class TransactionList final : public Hosted<host::TransactionList> {
  public:
    using Hosted::Hosted;
    void Add(const Ref<host::Transaction>& t) override {
        rec().call(*this, "Add", t);
        items.push_back(t);
    }
    std::vector<Ref<host::Transaction>> items;
};

class ResponseCode final : public Hosted<host::ResponseCode> {
  public:
    using Hosted::Hosted;
    void put_Value(std::int16_t v) override {
        rec().let(*this, "Value", v);
        value = v;
    }
    void put_Description(std::u16string_view t) override {
        rec().let(*this, "Description", t);
        description = t;
    }
    void put_Help(std::u16string_view t) override {
        rec().let(*this, "Help", t);
        help = t;
    }
    void put_Type(std::int32_t t) override {
        rec().let(*this, "Type", t);
        type = t;
    }
    std::int16_t value = 0;
    std::u16string description, help;
    std::int32_t type = -1;
};

class ResponseCodeList final : public Hosted<host::ResponseCodeList> {
  public:
    using Hosted::Hosted;
    void Add(const Ref<host::ResponseCode>& c) override {
        rec().call(*this, "Add", c);
        items.push_back(c);
    }
    std::vector<Ref<host::ResponseCode>> items;
};

class Command final : public Item<host::Command> {
  public:
    explicit Command(const std::shared_ptr<Recorder>& r);
    void put_Number(std::int16_t n) override {
        rec().let(*this, "Number", n);
        number = n;
    }
    Ref<host::TransactionList> get_Transactions() override {
        return rec().get(*this, "Transactions", transactions);
    }
    Ref<host::ResponseCodeList> get_ResponseCodes() override {
        return rec().get(*this, "ResponseCodes", responseCodes);
    }
    void putref_ResponseCodes(const Ref<host::ResponseCodeList>& l) override {
        rec().set(*this, "ResponseCodes", l);
        responseCodes = l;
    }
    void put_Operation(std::int32_t o) override {
        rec().let(*this, "Operation", o);
        operation = o;
    }
    std::optional<std::int16_t> number;
    std::optional<std::int32_t> operation;
    Ref<host::TransactionList> transactions;
    Ref<host::ResponseCodeList> responseCodes;
};

// ---- relations ----

class ItemRefList final : public Hosted<host::ItemRefList> {
  public:
    using Hosted::Hosted;
    void Add(const Ref<host::ItemRef>& r) override {
        rec().call(*this, "Add", r);
        items.push_back(r);
    }
    std::vector<Ref<host::ItemRef>> items;
};

class RefreshRelation final : public Item<host::RefreshRelation> {
  public:
    using Item::Item;
    Ref<host::ItemRefList> get_UpdateItems() override {
        return rec().get(*this, "UpdateItems", updateItems);
    }
    void putref_UpdateItems(const Ref<host::ItemRefList>& l) override {
        rec().set(*this, "UpdateItems", l);
        updateItems = l;
    }
    Ref<host::ItemRefList> get_WatchItems() override {
        return rec().get(*this, "WatchItems", watchItems);
    }
    void putref_WatchItems(const Ref<host::ItemRefList>& l) override {
        rec().set(*this, "WatchItems", l);
        watchItems = l;
    }
    Ref<host::ItemRefList> updateItems, watchItems;
};

class UnitRelation final : public Item<host::UnitRelation> {
  public:
    using Item::Item;
    Ref<host::ItemRefList> get_DependentItems() override {
        return rec().get(*this, "DependentItems", dependentItems);
    }
    void putref_DependentItems(const Ref<host::ItemRefList>& l) override {
        rec().set(*this, "DependentItems", l);
        dependentItems = l;
    }
    void putref_UnitItem(const Ref<host::ItemRef>& r) override {
        rec().set(*this, "UnitItem", r);
        unitItem = r;
    }
    Ref<host::ItemRefList> dependentItems;
    Ref<host::ItemRef> unitItem;
};

// ---- menus ----

class MenuItem final : public Hosted<host::MenuItem> {
  public:
    using Hosted::Hosted;
    void putref_Ref(const Ref<host::ItemRef>& r) override {
        rec().set(*this, "Ref", r);
        ref = r;
    }
    void put_Qualifier(std::int32_t code, bool v) override {
        rec().let(*this, "Qualifier", code, v);
        qualifiers[code] = v;
    }
    Ref<host::ItemRef> ref;
    std::map<std::int32_t, bool> qualifiers;
};

class MenuItemList final : public Hosted<host::MenuItemList> {
  public:
    using Hosted::Hosted;
    void Add(const Ref<host::MenuItem>& item, std::int32_t before, std::int32_t after) override {
        rec().call(*this, "Add", item, before, after);
        insertAt(items, item, before);
    }
    std::vector<Ref<host::MenuItem>> items;
};

class Menu final : public Item<host::Menu> {
  public:
    using Item::Item;
    Ref<host::MenuItemList> get_Items() override { return rec().get(*this, "Items", items); }
    void putref_Items(const Ref<host::MenuItemList>& l) override {
        rec().set(*this, "Items", l);
        items = l;
    }
    void put_Label(std::u16string_view t) override {
        rec().let(*this, "Label", t);
        label = t;
    }
    Ref<host::MenuItemList> items;
    std::optional<std::u16string> label;
};

// ---- item arrays and collections ----

class ArrayElement final : public Hosted<host::ArrayElement> {
  public:
    using Hosted::Hosted;
    std::int16_t get_Index() override { return rec().get(*this, "Index", index); }
    void put_Index(std::int16_t i) override {
        rec().let(*this, "Index", i);
        index = i;
    }
    void put_Description(std::u16string_view t) override {
        rec().let(*this, "Description", t);
        description = t;
    }
    void put_Help(std::u16string_view t) override {
        rec().let(*this, "Help", t);
        help = t;
    }
    void putref_Ref(const Ref<host::ItemRef>& r) override {
        rec().set(*this, "Ref", r);
        ref = r;
    }
    std::int16_t index = 0;
    std::u16string description, help;
    Ref<host::ItemRef> ref;
};

class ArrayElementList final : public Hosted<host::ArrayElementList> {
  public:
    using Hosted::Hosted;
    void Add(const Ref<host::ArrayElement>& item, std::int32_t before,
             std::int32_t after) override {
        rec().call(*this, "Add", item, before, after);
        insertAt(items, item, before);
    }
    std::vector<Ref<host::ArrayElement>> Enumerate() override {
        rec().get(*this, "_NewEnum", std::int32_t(items.size()));
        return items;
    }
    std::vector<Ref<host::ArrayElement>> items;
};

class ItemArray final : public Item<host::ItemArray> {
  public:
    explicit ItemArray(const std::shared_ptr<Recorder>& r);
    Ref<host::ArrayElementList> get_Elements() override {
        return rec().get(*this, "Elements", elements);
    }
    void putref_Elements(const Ref<host::ArrayElementList>& l) override {
        rec().set(*this, "Elements", l);
        elements = l;
    }
    Ref<host::ArrayElementList> elements;
};

class CollectionMember final : public Hosted<host::CollectionMember> {
  public:
    using Hosted::Hosted;
    void put_MemberName(std::u16string_view n) override {
        rec().let(*this, "MemberName", n);
        memberName = n;
    }
    void put_Description(std::u16string_view t) override {
        rec().let(*this, "Description", t);
        description = t;
    }
    void put_Help(std::u16string_view t) override {
        rec().let(*this, "Help", t);
        help = t;
    }
    void putref_Ref(const Ref<host::ItemRef>& r) override {
        rec().set(*this, "Ref", r);
        ref = r;
    }
    std::u16string memberName, description, help;
    Ref<host::ItemRef> ref;
};

class CollectionMemberList final : public Hosted<host::CollectionMemberList> {
  public:
    using Hosted::Hosted;
    void Add(const Ref<host::CollectionMember>& m) override {
        rec().call(*this, "Add", m);
        items.push_back(m);
    }
    std::vector<Ref<host::CollectionMember>> items;
};

class ItemCollection final : public Item<host::ItemCollection> {
  public:
    explicit ItemCollection(const std::shared_ptr<Recorder>& r);
    Ref<host::CollectionMemberList> get_Members() override {
        return rec().get(*this, "Members", members);
    }
    void putref_Members(const Ref<host::CollectionMemberList>& l) override {
        rec().set(*this, "Members", l);
        members = l;
    }
    void put_Label(std::u16string_view t) override {
        rec().let(*this, "Label", t);
        label = t;
    }
    Ref<host::CollectionMemberList> members;
    std::optional<std::u16string> label;
};

// ---- methods ----

class MethodClassSet final : public Hosted<host::MethodClassSet> {
  public:
    using Hosted::Hosted;
    void put_Flag(std::int32_t i, bool v) override {
        rec().let(*this, "Flag", i, v);
        flags[i] = v;
    }
    std::map<std::int32_t, bool> flags;
};

class Method final : public Item<host::Method> {
  public:
    explicit Method(const std::shared_ptr<Recorder>& r);
    void put_Label(std::u16string_view t) override {
        rec().let(*this, "Label", t);
        label = t;
    }
    void put_Help(std::u16string_view t) override {
        rec().let(*this, "Help", t);
        help = t;
    }
    Ref<host::MethodClassSet> get_Classes() override {
        return rec().get(*this, "Classes", Ref<host::MethodClassSet>(classes));
    }
    bool get_Validity() override { return rec().get(*this, "Validity", validity); }
    std::optional<std::u16string> label, help;
    Ref<MethodClassSet> classes;
    bool validity = true;
};

class ByteArray final : public Hosted<host::ByteArray> {
  public:
    using Hosted::Hosted;
    void put_Size(std::int32_t s) override {
        rec().let(*this, "Size", s);
        if (s < 0) {
            throw host::Error(host::kInvalidArg, u"A buffer size cannot be negative");
        }
        bytes.assign(static_cast<std::size_t>(s), 0);
    }
    std::u16string get_Text() override;
    void put_Text(std::u16string_view t) override;
    std::uint8_t get_Element(std::int32_t i) override;
    std::vector<std::uint8_t> bytes;
};

// A host collection of ItemRef objects (the registered abort methods).
class ItemRefCollection final : public Hosted<host::Collection> {
  public:
    using Hosted::Hosted;
    [[nodiscard]] std::string_view TypeName() const noexcept override {
        return "ItemRefCollection";
    }
    void Add(const Variant& item, const Variant& key) override;
    Variant Item(const Variant& index) override;
    std::int32_t get_Count() override;
    std::vector<Variant> Enumerate() override;
    std::vector<Ref<host::ItemRef>> items;
};

} // namespace substitute
