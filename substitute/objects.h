// In-memory host objects. Each member records itself through the Recorder (Recording, from the
// contract's rows) and then keeps what was set in plain public fields, which tests and tools
// read directly; the hooks below say which field each member keeps. Texts are kept as views of
// the host's copies (Recorder::keepText, a TextStore), which live as long as any of the host's
// objects: whoever sets such a field directly gives it a text that lives as long (a literal, or
// a view keepText returned).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "substitute/flag_set.h"
#include "substitute/recorder.h"
#include "substitute/recording.h"

namespace substitute {

using host::Ref;
using host::Variant;

// Inserts at the front for (1, 0), appends otherwise.
template <class T> void insertAt(std::vector<T>& items, T item, std::int32_t before) {
    // Only a before of 1 places the item first. Any other value, 0 or 2 alike, appends: Add(x, 1,
    // 0) on [a, b] gives [x, a, b], while Add(x, 2, 0) gives [a, b, x].
    if (before == 1) {
        items.insert(items.begin(), std::move(item));
    } else {
        items.push_back(std::move(item));
    }
}

// A list that keeps what is added, in order.
template <class I, class Self, class T> class List : public Recording<I, Self> {
  public:
    using Recording<I, Self>::Recording;
    // The Add hook keeps each item as given, duplicates included, and nothing here ever removes
    // one.
    void keep(Tag<"Add">, const T& item) { items.push_back(item); }
    std::vector<T> items;
};

// A list that keeps what is added at the position Add(item, before, after) names.
template <class I, class Self, class T> class PositionedList : public Recording<I, Self> {
  public:
    using Recording<I, Self>::Recording;
    // Placement rests on before alone; the after argument is never read.
    void keep(Tag<"Add">, const T& item, std::int32_t before, std::int32_t /*after*/) {
        insertAt(items, item, before);
    }
    std::vector<T> items;
};

class ItemRef final : public Recording<host::ItemRef, ItemRef> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Name">) { return name; }
    auto& field(Tag<"Kind">) { return kind; }
    // Define copies the name into the host's text store with keepText, so the view stays valid
    // after the caller's string is gone.
    void keep(Tag<"Define">, std::u16string_view n, std::int32_t k) {
        name = rec().keepText(n);
        kind = k;
    }
    std::u16string_view name;
    // -1 marks a reference whose kind Define has not set yet.
    std::int32_t kind = -1;
};

class ItemList final : public PositionedList<host::ItemList, ItemList, Ref<host::ItemRef>> {
  public:
    using PositionedList::PositionedList;
};

class ItemDefinition final : public Recording<host::ItemDefinition, ItemDefinition> {
  public:
    // The owner must be non-null and stay alive as long as the definition, because every As...
    // hook reaches it through owner_.
    ItemDefinition(const RecorderRef& r, host::Object* owner) : Recording(r), owner_(owner) {}
    auto& field(Tag<"Ref">) { return ref; }
    // Each As... hook returns the owning item seen as that host interface, by way of as().
    Ref<host::Variable> give(Tag<"AsVariable">) const { return as<host::Variable>(); }
    Ref<host::Method> give(Tag<"AsMethod">) const { return as<host::Method>(); }
    Ref<host::ItemArray> give(Tag<"AsArray">) const { return as<host::ItemArray>(); }
    Ref<host::ItemCollection> give(Tag<"AsCollection">) const { return as<host::ItemCollection>(); }
    // The item this definition belongs to (not owned: the item owns its definition).
    [[nodiscard]] host::Object* owner() const { return owner_; }
    Ref<host::ItemRef> ref;
    // Whether the host has run the item's Compute... member (see Host::computed).
    bool computed = false;

  private:
    // The item as one of its host interfaces, asked by identifier (no run-time type search).
    template <class T> Ref<T> as() const {
        // The pointer that Interface returns for T::kIid is cast straight to T and shared into a
        // new reference. This relies on Interface answering that identifier with an object of type
        // T.
        return Ref<T>::share(static_cast<T*>(owner_->Interface(T::kIid)));
    }
    // A raw pointer rather than a Ref, so the item and its definition do not keep each other
    // alive.
    host::Object* owner_;
};

// The shared shape of registered items: Init binds the reference, Definition hands out the
// generic item. The definition refers back to its item without owning it. An item that has
// hooks of its own brings these in with `using Item::field; using Item::keep;`.
template <class I, class Self> class Item : public Recording<I, Self> {
  public:
    // The definition is created with this item as its owner. It therefore exists from construction
    // onward, before Init binds any reference.
    explicit Item(const RecorderRef& r)
        : Recording<I, Self>(r), definition(host::make<ItemDefinition>(r, this)) {}
    void keep(Tag<"Init">, const Ref<host::ItemRef>& r) {
        // Init puts the same reference on the item and on its definition so the two agree.
        // Assigning ref directly leaves the definition's reference unchanged.
        ref = r;
        definition->ref = r;
    }
    auto& field(Tag<"Definition">) { return definition; }
    [[nodiscard]] std::u16string_view name() const {
        // The name is read through the concrete ItemRef, so ref must hold one of this host's
        // ItemRef objects. Before Init, the name is empty.
        return ref ? static_cast<ItemRef*>(ref.get())->name : std::u16string_view();
    }
    Ref<host::ItemRef> ref;
    Ref<ItemDefinition> definition;
};

// ---- variables ----

class ClassSet final : public Recording<host::ClassSet, ClassSet> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Flag">) { return flags; }
    // The Flag hook hands out the whole flag set.
    FlagSet flags;
};

class EnumItem final : public Recording<host::EnumItem, EnumItem> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Value">) { return value; }
    auto& field(Tag<"Description">) { return description; }
    auto& field(Tag<"Help">) { return help; }
    // Until the contract sets them, the value is 0 and both texts are empty views.
    std::int32_t value = 0;
    std::u16string_view description, help;
};

class OutputClass final : public Recording<host::OutputClass, OutputClass> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Flag">) { return flags; }
    auto& field(Tag<"OutputKind">) { return kind; }
    FlagSet flags;
    // -1 stands for an output kind that has not been set.
    std::int32_t kind = -1;
};

class OutputClassList final
    : public List<host::OutputClassList, OutputClassList, Ref<host::OutputClass>> {
  public:
    using List::List;
};

class StatusClassSet final : public Recording<host::StatusClassSet, StatusClassSet> {
  public:
    using Recording::Recording;
    auto& field(Tag<"OutputClasses">) { return outputClasses; }
    auto& field(Tag<"Flag">) { return flags; }
    // This stays null until OutputClasses is set.
    Ref<host::OutputClassList> outputClasses;
    FlagSet flags;
};

class BitEnumItem final : public Recording<host::BitEnumItem, BitEnumItem> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Value">) { return value; }
    auto& field(Tag<"Description">) { return description; }
    auto& field(Tag<"Help">) { return help; }
    auto& field(Tag<"Classes">) { return classes; }
    auto& field(Tag<"StatusClasses">) { return statusClasses; }
    auto& field(Tag<"Actions">) { return actions; }
    std::int32_t value = 0;
    std::u16string_view description, help;
    Ref<host::ClassSet> classes;
    Ref<host::StatusClassSet> statusClasses;
    // Each reference stays null until its member is set.
    Ref<host::ItemRef> actions;
};

class IndexList final : public Recording<host::IndexList, IndexList> {
  public:
    using Recording::Recording;
    // The Add hook keeps values in order, repeats included.
    void keep(Tag<"Add">, const Variant& v) { values.push_back(v); }
    std::vector<Variant> values;
};

class VariableType final : public Recording<host::VariableType, VariableType> {
  public:
    using Recording::Recording;
    auto& field(Tag<"TypeCode">) { return typeCode; }
    auto& field(Tag<"Size">) { return size; }
    auto& field(Tag<"RangeCount">) { return rangeCount; }
    auto& field(Tag<"MinValue">) { return minValue; }
    auto& field(Tag<"MaxValue">) { return maxValue; }
    auto& field(Tag<"ScalingFactor">) { return scalingFactor; }
    auto& field(Tag<"DisplayFormat">) { return displayFormat; }
    auto& field(Tag<"EditFormat">) { return editFormat; }
    auto& field(Tag<"DefaultValue">) { return defaultValue; }
    auto& field(Tag<"HighestBit">) { return highestBit; }
    auto& field(Tag<"IndexedArray">) { return indexedArray; }
    auto& field(Tag<"ValidIndexes">) { return validIndexes; }
    // The entry added for that value, or Nothing.
    Ref<host::EnumItem> give(Tag<"ItemOf">, std::int32_t v) const {
        // This is a linear scan, so a value added twice returns the first item added for it.
        for (const auto& [value, item] : items) {
            if (value == v) {
                return item;
            }
        }
        return nullptr;
    }
    void keep(Tag<"AddItem">, std::int32_t v, const Ref<host::EnumItem>& item) {
        // AddItem appends without checking for an existing value, which is why ItemOf returns the
        // earliest match.
        items.emplace_back(v, item);
    }
    void keep(Tag<"AddBit">, std::int32_t mask, const Ref<host::BitEnumItem>& item) {
        // Bits are kept in the order they were added, keyed by mask, and repeats are allowed.
        bits.emplace_back(mask, item);
    }
    // An empty optional means the member was never set, which keeps that case apart from a set
    // value of zero.
    std::optional<std::int32_t> typeCode;
    std::optional<std::int16_t> size, rangeCount;
    // Each map holds one Variant per 32-bit key, and the field hook hands out the whole map.
    std::map<std::int32_t, Variant> minValue, maxValue;
    Variant scalingFactor;
    // When set, these formats are views of the host's text copies.
    std::optional<std::u16string_view> displayFormat, editFormat;
    std::optional<std::int32_t> defaultValue, highestBit;
    std::vector<std::pair<std::int32_t, Ref<host::EnumItem>>> items;
    std::vector<std::pair<std::int32_t, Ref<host::BitEnumItem>>> bits;
    Ref<host::ItemArray> indexedArray;
    // Both references are null until set.
    Ref<host::IndexList> validIndexes;
};

class Host;

class Variable final : public Item<host::Variable, Variable> {
  public:
    // The host may be null; Value then reads as an empty Variant.
    Variable(const RecorderRef& r, Host* host);
    using Item::field;
    auto& field(Tag<"Classes">) { return classes; }
    auto& field(Tag<"ConstantUnit">) { return constantUnit; }
    auto& field(Tag<"Help">) { return help; }
    auto& field(Tag<"Label">) { return label; }
    auto& field(Tag<"PreEditActions">) { return preEditActions; }
    auto& field(Tag<"PostEditActions">) { return postEditActions; }
    auto& field(Tag<"PostReadActions">) { return postReadActions; }
    auto& field(Tag<"PostWriteActions">) { return postWriteActions; }
    auto& field(Tag<"Type">) { return type; }
    auto& field(Tag<"Validity">) { return validity; }
    auto& field(Tag<"Handling">) { return handling; }
    // The current value from the host's parameter cache.
    Variant serve(Tag<"Value">);

    // Both are created in the constructor, so neither is null afterwards unless reassigned. The
    // class set is held as the concrete ClassSet, so its flags can be read without a cast.
    Ref<ClassSet> classes;
    Ref<host::VariableType> type;
    // Each text stays unset until assigned and, once set, is a view of the host's copy.
    std::optional<std::u16string_view> label, help, constantUnit;
    Ref<host::ItemList> preEditActions, postEditActions, postReadActions, postWriteActions;
    // A variable counts as valid until Validity is set otherwise.
    bool validity = true;
    FlagSet handling;

  private:
    Host* host_;
};

// ---- commands ----

class DataItem final : public Recording<host::DataItem, DataItem> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Mask">) { return mask; }
    auto& field(Tag<"IsIndex">) { return isIndex; }
    auto& field(Tag<"IsInfo">) { return isInfo; }
    auto& field(Tag<"Type">) { return type; }
    auto& field(Tag<"Constant">) { return constant; }
    // refSet records that Ref was assigned at all, so a null reference that was set can be told
    // apart from one never set.
    void keep(Tag<"Ref">, const Ref<host::ItemRef>& r) {
        ref = r;
        refSet = true;
    }
    // Both stay empty until their members are set.
    std::optional<std::int32_t> mask, type;
    bool isIndex = false, isInfo = false, refSet = false;
    Variant constant;
    Ref<host::ItemRef> ref;
};

class DataItemList final
    : public PositionedList<host::DataItemList, DataItemList, Ref<host::DataItem>> {
  public:
    using PositionedList::PositionedList;
};

class Transaction final : public Recording<host::Transaction, Transaction> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Number">) { return number; }
    auto& field(Tag<"Request">) { return request; }
    auto& field(Tag<"Reply">) { return reply; }
    // The number stays unset until assigned; request and reply are null until set.
    std::optional<std::int16_t> number;
    Ref<host::DataItemList> request, reply;
};

class TransactionList final
    : public List<host::TransactionList, TransactionList, Ref<host::Transaction>> {
  public:
    using List::List;
};

class ResponseCode final : public Recording<host::ResponseCode, ResponseCode> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Value">) { return value; }
    auto& field(Tag<"Description">) { return description; }
    auto& field(Tag<"Help">) { return help; }
    auto& field(Tag<"Type">) { return type; }
    // Until set, the value is 0, the texts are empty and the type is -1.
    std::int16_t value = 0;
    std::u16string_view description, help;
    std::int32_t type = -1;
};

class ResponseCodeList final
    : public List<host::ResponseCodeList, ResponseCodeList, Ref<host::ResponseCode>> {
  public:
    using List::List;
};

class Command final : public Item<host::Command, Command> {
  public:
    explicit Command(const RecorderRef& r);
    using Item::field;
    auto& field(Tag<"Number">) { return number; }
    auto& field(Tag<"Transactions">) { return transactions; }
    auto& field(Tag<"ResponseCodes">) { return responseCodes; }
    auto& field(Tag<"Operation">) { return operation; }
    // Both stay unset until assigned. Transactions and response codes are created in the
    // constructor.
    std::optional<std::int16_t> number;
    std::optional<std::int32_t> operation;
    Ref<host::TransactionList> transactions;
    Ref<host::ResponseCodeList> responseCodes;
};

// ---- relations ----

class ItemRefList final : public List<host::ItemRefList, ItemRefList, Ref<host::ItemRef>> {
  public:
    using List::List;
};

class RefreshRelation final : public Item<host::RefreshRelation, RefreshRelation> {
  public:
    using Item::field;
    using Item::Item;
    auto& field(Tag<"UpdateItems">) { return updateItems; }
    auto& field(Tag<"WatchItems">) { return watchItems; }
    // Both lists are null until set.
    Ref<host::ItemRefList> updateItems, watchItems;
};

class UnitRelation final : public Item<host::UnitRelation, UnitRelation> {
  public:
    using Item::field;
    using Item::Item;
    auto& field(Tag<"DependentItems">) { return dependentItems; }
    auto& field(Tag<"UnitItem">) { return unitItem; }
    Ref<host::ItemRefList> dependentItems;
    // The unit item is null until UnitItem is set.
    Ref<host::ItemRef> unitItem;
};

// ---- menus ----

class MenuItem final : public Recording<host::MenuItem, MenuItem> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Ref">) { return ref; }
    auto& field(Tag<"Qualifier">) { return qualifiers; }
    Ref<host::ItemRef> ref;
    // Qualifiers are kept as a flag set, empty until set.
    FlagSet qualifiers;
};

class MenuItemList final
    : public PositionedList<host::MenuItemList, MenuItemList, Ref<host::MenuItem>> {
  public:
    using PositionedList::PositionedList;
};

class Menu final : public Item<host::Menu, Menu> {
  public:
    using Item::field;
    using Item::Item;
    auto& field(Tag<"Items">) { return items; }
    auto& field(Tag<"Label">) { return label; }
    Ref<host::MenuItemList> items;
    std::optional<std::u16string_view> label;
};

// ---- item arrays and collections ----

class ArrayElement final : public Recording<host::ArrayElement, ArrayElement> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Index">) { return index; }
    auto& field(Tag<"Description">) { return description; }
    auto& field(Tag<"Help">) { return help; }
    auto& field(Tag<"Ref">) { return ref; }
    std::int16_t index = 0;
    std::u16string_view description, help;
    Ref<host::ItemRef> ref;
};

class ArrayElementList final
    : public PositionedList<host::ArrayElementList, ArrayElementList, Ref<host::ArrayElement>> {
  public:
    using PositionedList::PositionedList;
    // _NewEnum hands out the same vector that Add fills, so enumeration sees the order built by
    // insertAt.
    auto& field(Tag<"_NewEnum">) { return items; }
};

class ItemArray final : public Item<host::ItemArray, ItemArray> {
  public:
    explicit ItemArray(const RecorderRef& r);
    using Item::field;
    auto& field(Tag<"Elements">) { return elements; }
    // Created in the constructor, so the element list exists before any Elements access.
    Ref<host::ArrayElementList> elements;
};

class CollectionMember final : public Recording<host::CollectionMember, CollectionMember> {
  public:
    using Recording::Recording;
    auto& field(Tag<"MemberName">) { return memberName; }
    auto& field(Tag<"Description">) { return description; }
    auto& field(Tag<"Help">) { return help; }
    auto& field(Tag<"Ref">) { return ref; }
    // These are empty views until set.
    std::u16string_view memberName, description, help;
    Ref<host::ItemRef> ref;
};

class CollectionMemberList final
    : public List<host::CollectionMemberList, CollectionMemberList, Ref<host::CollectionMember>> {
  public:
    using List::List;
};

class ItemCollection final : public Item<host::ItemCollection, ItemCollection> {
  public:
    explicit ItemCollection(const RecorderRef& r);
    using Item::field;
    auto& field(Tag<"Members">) { return members; }
    auto& field(Tag<"Label">) { return label; }
    Ref<host::CollectionMemberList> members;
    // The label is unset until assigned; the member list is created in the constructor.
    std::optional<std::u16string_view> label;
};

// ---- methods ----

class MethodClassSet final : public Recording<host::MethodClassSet, MethodClassSet> {
  public:
    using Recording::Recording;
    auto& field(Tag<"Flag">) { return flags; }
    FlagSet flags;
};

class Method final : public Item<host::Method, Method> {
  public:
    explicit Method(const RecorderRef& r);
    using Item::field;
    auto& field(Tag<"Label">) { return label; }
    auto& field(Tag<"Help">) { return help; }
    auto& field(Tag<"Classes">) { return classes; }
    auto& field(Tag<"Validity">) { return validity; }
    std::optional<std::u16string_view> label, help;
    // Held as the concrete MethodClassSet and created in the constructor.
    Ref<MethodClassSet> classes;
    // A method counts as valid until Validity is set otherwise.
    bool validity = true;
};

class ByteArray final : public Recording<host::ByteArray, ByteArray> {
  public:
    using Recording::Recording;
    // A negative size is refused after it is recorded.
    void keep(Tag<"Size">, std::int32_t s);
    // The bytes up to the first zero.
    std::u16string give(Tag<"Text">) const;
    // The low byte of each character, zero-filled, cut at the size.
    void keep(Tag<"Text">, std::u16string_view t);
    // An index outside the buffer fails before the call is recorded.
    std::uint8_t serve(Tag<"Element">, std::int32_t i);
    // Size fixes the length, and Text and Element work within it without changing it.
    std::vector<std::uint8_t> bytes;
};

// A host collection of ItemRef objects (the registered abort methods). It journals Add with
// the item alone and is written by hand.
class ItemRefCollection final : public Hosted<host::Collection> {
  public:
    using Hosted::Hosted;
    // A fixed type name for a class with no generated hooks.
    [[nodiscard]] std::string_view TypeName() const noexcept override {
        return "ItemRefCollection";
    }
    void Add(const Variant& item, const Variant& key) override;
    Variant Item(const Variant& index) override;
    std::int32_t get_Count() override;
    std::vector<Variant> Enumerate() override;
    // Items are kept in Add order, and Item(i) returns the element at i - 1.
    std::vector<Ref<host::ItemRef>> items;
};

} // namespace substitute
