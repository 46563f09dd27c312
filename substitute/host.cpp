/*
 * Stands in for a device manager's host in memory. Kernel answers item look-ups by computing each
 * definition on first need, ComponentModel hands out one registry and one error sink, and
 * ItemRegistry indexes definitions per kind in open-addressed hash tables. Library creates
 * contract classes by name through a table built at compile time. Host ties these together: load
 * runs the Init members quietly, computed runs a definition's Compute member at most once, and the
 * value cache and drop set shape what method runs see. Recorded members call enter before doing
 * their work and log the result, passed through orNothing, afterwards.
 */
#include "substitute/host.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "component/data_model_members.h"
#include "hart/codec.h"
#include "substitute/live_link.h"
#include "substitute/method_context.h"
#include "substitute/text_store.h"
#include "text/localized_text.h"

namespace substitute {

namespace {

// The object as the substitute class T, or nullptr: for a final class an exact type test does
// what a cast does without searching the class hierarchy.
template <class T, class From> T* exactly(From* obj) {
    // Because T is final, no subclass can exist, so an exact typeid match is the same test a
    // dynamic_cast would pass.
    static_assert(std::is_final_v<T>);
    // The null check must come first: typeid of a dereferenced null polymorphic pointer throws
    // std::bad_typeid.
    return obj != nullptr && typeid(*obj) == typeid(T) ? static_cast<T*>(obj) : nullptr;
}

// Accepts only this host's ItemRef; a null or foreign reference throws a pointer error. The
// returned view points into the ItemRef's own name, so it lives only as long as that object.
std::u16string_view refName(const Ref<host::ItemRef>& ref) {
    auto* r = exactly<ItemRef>(ref.get());
    if (r == nullptr) {
        throw host::Error(host::kPointerError, u"ItemRef is Nothing");
    }
    return r->name;
}

// A checked cast that yields an empty Ref when the object is not a T, including when obj is null.
template <class T> Ref<T> cast(const Ref<host::Object>& obj) {
    return Ref<T>::share(dynamic_cast<T*>(obj.get()));
}

// A registered item as one of its host interfaces. Every registered item is a substitute
// object, which answers its interfaces by identifier without a run-time type search.
template <class T> Ref<T> itemAs(const Ref<host::Object>& obj) {
    return obj ? Ref<T>::share(static_cast<T*>(obj->Interface(T::kIid))) : nullptr;
}

class ErrorSink final : public Hosted<host::ErrorSink> {
  public:
    ErrorSink(const RecorderRef& r, Host* host) : Hosted(r), host_(host) {}
    // Each report is journalled and also appended to Host::errors, in arrival order.
    void ReportError(std::u16string_view text) override {
        rec().call(*this, "ReportError", {text});
        host_->errors().emplace_back(text);
    }

  private:
    Host* host_;
};

class ComponentModel final : public Hosted<host::ComponentModel> {
  public:
    // The registry and sink are made once per model, so every get_Registry and get_ErrorSink call
    // hands out the same two objects.
    ComponentModel(const RecorderRef& r, Host* host)
        : Hosted(r), registry(host::make<ItemRegistry>(r)), sink(host::make<ErrorSink>(r, host)),
          host_(host) {}
    Ref<host::MethodContext> CreateMethodContext(const Ref<host::Object>& obj,
                                                 std::u16string_view name) override {
        rec().enter();
        // Each call builds a new context from the host, so every context reads the host's current
        // script and link.
        Ref<host::MethodContext> context = rec().orNothing(makeMethodContext(recorder(), host_));
        rec().log(*this, "CreateMethodContext", Access::Call, {obj, name}, context);
        return context;
    }
    Ref<host::ItemRegistry> get_Registry() override {
        return rec().get(*this, "Registry", Ref<host::ItemRegistry>(registry));
    }
    Ref<host::ErrorSink> get_ErrorSink() override {
        return rec().get(*this, "ErrorSink", Ref<host::ErrorSink>(sink));
    }
    Ref<ItemRegistry> registry;
    Ref<ErrorSink> sink;

  private:
    Host* host_;
};

class Kernel final : public Hosted<host::Kernel> {
  public:
    Kernel(const RecorderRef& r, Host* host) : Hosted(r), host_(host) {}
    Ref<host::Variable> GetVariable(const Ref<host::ItemRef>& ref) override {
        return lookup<host::Variable>("GetVariable", ref, host::kVariableKind);
    }
    Ref<host::ItemArray> GetArray(const Ref<host::ItemRef>& ref) override {
        return lookup<host::ItemArray>("GetArray", ref, host::kItemArrayKind);
    }
    Ref<host::ItemCollection> GetCollection(const Ref<host::ItemRef>& ref) override {
        return lookup<host::ItemCollection>("GetCollection", ref, host::kCollectionKind);
    }
    Ref<host::ItemDefinition> GetArrayElement(const Ref<host::ItemArray>& view,
                                              const Variant& index) override {
        rec().enter();
        Ref<host::ItemDefinition> found;
        // Only this host's ItemArray is searched; any other view leaves found null, which
        // orNothing turns into the recorded result.
        if (auto* array = exactly<ItemArray>(view.get()); array != nullptr) {
            // Element indexes are compared exactly as doubles, so 2.5 matches no element whose
            // index is 2.
            const double wanted = index.number();
            const auto* list = exactly<ArrayElementList>(array->elements.get());
            // The drop test builds its key only when something is dropped. The index is rounded to
            // the nearest whole number and written as decimal text, e.g. 2.6 becomes "3", matching
            // the text dropArrayElement stores.
            if (list != nullptr && !(host_->anyDropped() &&
                                     host_->dropped(array->name(), host::fromUtf8(std::to_string(
                                                                       std::lround(wanted)))))) {
                for (const auto& e : list->items) {
                    auto* element = exactly<ArrayElement>(e.get());
                    if (element != nullptr && element->index == wanted && element->ref) {
                        found = targetOf(element->ref);
                        break;
                    }
                }
            }
        }
        found = rec().orNothing(found);
        rec().record(*this, "GetArrayElement", Access::Call, &found, view, index);
        return found;
    }
    Ref<host::ItemDefinition> GetCollectionMember(const Ref<host::ItemCollection>& view,
                                                  const Variant& name) override {
        rec().enter();
        Ref<host::ItemDefinition> found;
        // deref unwraps a by-reference argument; only a string key can match, and any other key
        // type yields no member.
        const Variant& key = name.deref();
        auto* collection = exactly<ItemCollection>(view.get());
        if (collection != nullptr && key.holds<std::u16string>()) {
            const auto* list = exactly<CollectionMemberList>(collection->members.get());
            if (list != nullptr && !host_->dropped(collection->name(), key.as<std::u16string>())) {
                for (const auto& m : list->items) {
                    auto* member = exactly<CollectionMember>(m.get());
                    if (member != nullptr && member->memberName == key.as<std::u16string>() &&
                        member->ref) {
                        found = targetOf(member->ref);
                        break;
                    }
                }
            }
        }
        found = rec().orNothing(found);
        rec().record(*this, "GetCollectionMember", Access::Call, &found, view, name);
        return found;
    }
    Ref<host::Method> GetMethod(const Ref<host::ItemRef>& ref) override {
        return lookup<host::Method>("GetMethod", ref, host::kMethodKind);
    }

  private:
    template <class T>
    Ref<T> lookup(std::string_view member, const Ref<host::ItemRef>& ref, host::ItemKind kind) {
        rec().enter();
        // The definition is computed on first request before its interface is taken. An
        // unregistered name makes computed return null, which itemAs passes through as an empty
        // Ref.
        Ref<T> result = rec().orNothing(itemAs<T>(host_->computed(kind, refName(ref))));
        rec().record(*this, member, Access::Call, &result, ref);
        return result;
    }
    // The definition an element or member designates, computed so that views work on it.
    Ref<host::ItemDefinition> targetOf(const Ref<host::ItemRef>& ref) {
        auto* r = exactly<ItemRef>(ref.get());
        if (r == nullptr) {
            return nullptr;
        }
        // Computes the target first so the definition returned is already filled in; the item
        // returned by computed is not needed here.
        host_->computed(static_cast<host::ItemKind>(r->kind), r->name);
        return host_->find(r->name, r->kind);
    }
    Host* host_;
};

} // namespace

// ---- registry ----

Ref<host::ItemDefinition> ItemRegistry::Find(const Ref<host::ItemRef>& ref) {
    rec().enter();
    auto* r = exactly<ItemRef>(ref.get());
    // Unlike the Kernel look-ups, a null or foreign reference gives Nothing here instead of
    // throwing.
    Ref<host::ItemDefinition> found = rec().orNothing(r ? lookup(r->name, r->kind) : nullptr);
    rec().record(*this, "Find", Access::Call, &found, ref);
    return found;
}

void ItemRegistry::Add(const Ref<host::ItemDefinition>& definition) {
    // The call is journalled before validation, so rejected additions appear in the journal too.
    rec().call(*this, "Add", definition);
    auto d = Ref<ItemDefinition>::share(exactly<ItemDefinition>(definition.get()));
    // Only definitions made by this host and bound to a reference are accepted.
    if (!d || !d->ref) {
        throw host::Error(host::kInvalidArg, u"Only bound definitions of this host can be added");
    }
    // The same name and kind may be registered only once; this check is also what keeps NameIndex
    // free of duplicate names.
    if (lookup(static_cast<ItemRef*>(d->ref.get())->name,
               static_cast<ItemRef*>(d->ref.get())->kind)) {
        throw host::Error(host::kInvalidArg, u"The item is already registered");
    }
    definitions.push_back(d);
    const auto* r = static_cast<const ItemRef*>(d->ref.get());
    // Kinds outside 0 to 9 get no index entry; definition finds them by a linear scan instead.
    if (r->kind >= 0 && static_cast<std::size_t>(r->kind) < byKind_.size()) {
        byKind_[static_cast<std::size_t>(r->kind)].add(r->name, d.get());
    }
    // A definition does not own its item; the registry keeps the item alive, as a host does.
    items.push_back(Ref<host::Object>::share(d->owner()));
}

Ref<ItemDefinition> ItemRegistry::lookup(std::u16string_view name, std::int32_t kind) const {
    return Ref<ItemDefinition>::share(definition(name, kind));
}

// Indexed kinds are looked up only through their hash index. Other kinds are scanned in
// registration order, and the first match wins.
ItemDefinition* ItemRegistry::definition(std::u16string_view name, std::int32_t kind) const {
    if (kind >= 0 && static_cast<std::size_t>(kind) < byKind_.size()) {
        return byKind_[static_cast<std::size_t>(kind)].find(name);
    }
    for (const auto& d : definitions) {
        const auto* r = static_cast<const ItemRef*>(d->ref.get());
        if (r->name == name && r->kind == kind) {
            return d.get();
        }
    }
    return nullptr;
}

ItemDefinition* ItemRegistry::NameIndex::find(std::u16string_view name) const {
    // The table is empty until the first add of that kind.
    if (slots_.empty()) {
        return nullptr;
    }
    const std::size_t mask = slots_.size() - 1;
    // Linear probing wraps with the mask, which works because the size is a power of two; e.g.
    // with 16 slots, hash 37 starts at 37 & 15 = 5. The loop ends because at most half the slots
    // are taken, so an empty slot is always reached.
    for (std::size_t at = textHash(name) & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.definition == nullptr || sameText(slot.name, name)) {
            return slot.definition;
        }
    }
}

void ItemRegistry::NameIndex::add(std::u16string_view name, ItemDefinition* definition) {
    // The table grows before the add would fill more than half of it: with 16 slots and 8 taken, 2
    // × 9 = 18 > 16, so it doubles to 32. The first add grows an empty table to 16.
    if (2 * (taken_ + 1) > slots_.size()) {
        std::vector<Slot> old =
            std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, 2 * slots_.size())));
        // place recounts the entries while the old slots are re-placed into the new table.
        taken_ = 0;
        for (const Slot& slot : old) {
            if (slot.definition != nullptr) {
                place(slot);
            }
        }
    }
    place(Slot{name, definition});
}

void ItemRegistry::NameIndex::place(Slot slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = textHash(slot.name) & mask;
    // Relies on add having ensured that a free slot exists.
    while (slots_[at].definition != nullptr) {
        at = (at + 1) & mask;
    }
    slots_[at] = slot;
    ++taken_;
}

// ---- library ----

Ref<host::Object> Library::Create(const host::Guid& clsid, std::string_view name) {
    // The class identifier is ignored; make chooses the class by name alone and throws for an
    // unknown name.
    recorder_->enter();
    return recorder_->orNothing(make(clsid, name));
}

namespace {

using Maker = Ref<host::Object> (*)(const RecorderRef&, Host*);

template <class T> Ref<host::Object> makeObject(const RecorderRef& r, Host* host) {
    // Classes whose constructor takes the host receive it; all others get only the recorder.
    if constexpr (std::is_constructible_v<T, const RecorderRef&, Host*>) {
        return host::make<T>(r, host);
    } else {
        return host::make<T>(r);
    }
}

struct CreatableClass {
    std::string_view name;
    Maker make;
};

// Every creatable class of the contract, made as the substitute object of the same name.
constexpr std::array kCreatable = {
#define HOST_INTERFACE(Name, Origin, Iid)
#define HOST_CLASS(Name, Origin, Iid, Clsid) CreatableClass{#Name, &makeObject<Name>},
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END
};

// The creatable classes hashed by name, built at compile time: the component creates
// thousands of objects per walk, each named by its class.
constexpr std::size_t kClassSlots = 128;
constexpr std::size_t slotOf(std::string_view name) {
    // The length and three letters tell the contract's class names apart well enough.
    const auto letter = [name](std::size_t at) {
        // Reads name[0] and the last letter, so it must never be called on an empty name;
        // creatable rejects empty names first.
        return std::size_t{static_cast<unsigned char>(name[at])};
    };
    // The slot mixes the length with the first, middle and last letters; a four-letter name uses
    // the letters at positions 0, 2 and 3.
    return (name.size() * 31 + letter(0) * 7 + letter(name.size() / 2) * 3 +
            letter(name.size() - 1)) %
           kClassSlots;
}
// Each slot holds 1 + the class's index in kCreatable, or 0; a taken slot passes the class on
// to the next.
constexpr auto kClassByName = [] {
    // Keeping the table under half full ensures every probe reaches an empty slot, and keeps c + 1
    // within a byte.
    static_assert(kCreatable.size() < kClassSlots / 2);
    std::array<std::uint8_t, kClassSlots> slots{};
    for (std::size_t c = 0; c < kCreatable.size(); ++c) {
        std::size_t slot = slotOf(kCreatable[c].name);
        while (slots[slot] != 0) {
            slot = (slot + 1) % kClassSlots;
        }
        // The index is stored plus one, so the zero-initialized slots mean empty.
        slots[slot] = static_cast<std::uint8_t>(c + 1);
    }
    return slots;
}();

const CreatableClass* creatable(std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    // Probes from the name's slot until an empty slot; names are compared in full, so classes that
    // share a slot are still told apart.
    for (std::size_t slot = slotOf(name); kClassByName[slot] != 0;
         slot = (slot + 1) % kClassSlots) {
        const CreatableClass& c = kCreatable[kClassByName[slot] - 1];
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace

Ref<host::Object> Library::make(const host::Guid& /*clsid*/, std::string_view name) {
    if (const CreatableClass* c = creatable(name)) {
        return c->make(recorder_, host_);
    }
    throw host::Error(host::kFail, u"The host has no creatable class " + host::fromUtf8(name));
}

// ---- host ----

Host::Host(dd::Settings settings)
    : recorder_(RecorderRef::make()), library_(recorder_, this),
      model_(library_, std::move(settings)), kernel_(host::make<Kernel>(recorder_, this)),
      componentModel_(host::make<ComponentModel>(recorder_, this)),
      commandList_(host::make<ItemList>(recorder_)),
      relationList_(host::make<ItemList>(recorder_)) {}

Host::~Host() {
    // The destructor body runs before any member is destroyed, so the recorder is reset while all
    // the objects are still alive.
    recorder_->reset();
}

// Every Init member, in the order of the host's interface, as a host calls them on loading.
void Host::load() {
    // Suspended for the whole scope, so none of the Init calls is recorded.
    Recorder::Suspend quiet(*recorder_);
    component::MemberArguments arguments;
    arguments.model = componentModel_;
    arguments.commandList = commandList_;
    arguments.relationList = relationList_;
    for (const component::Member& member : component::kMembers) {
        // Only Init-shaped members are called, in the order kMembers lists them.
        if (member.shape == component::MemberShape::Init) {
            member.call(model_, arguments);
        }
    }
}

static ItemRegistry& registryOf(const Ref<host::ComponentModel>& model) {
    // Assumes the model is this file's ComponentModel, which is what the constructor creates.
    return *static_cast<ComponentModel*>(model.get())->registry;
}

std::vector<std::u16string> Host::names(host::ItemKind kind) const {
    std::vector<std::u16string> out;
    for (const auto& d : registryOf(componentModel_).definitions) {
        const auto* r = static_cast<const ItemRef*>(d->ref.get());
        if (r->kind == kind) {
            out.emplace_back(r->name);
        }
    }
    return out;
}

Ref<host::ItemDefinition> Host::find(std::u16string_view name, std::int32_t kind) const {
    return registryOf(componentModel_).lookup(name, kind);
}

Ref<host::Object> Host::item(host::ItemKind kind, std::u16string_view name) const {
    const ItemDefinition* d = registryOf(componentModel_).definition(name, kind);
    // Returns the item that owns the definition, not the definition itself.
    return d != nullptr ? Ref<host::Object>::share(d->owner()) : nullptr;
}

Ref<host::Object> Host::newItem(host::ItemKind kind) {
    Recorder::Suspend quiet(*recorder_);
    switch (kind) {
    case host::kVariableKind:
        return library_.create<host::Variable>();
    case host::kCommandKind:
        return library_.create<host::Command>();
    case host::kMenuKind:
        return library_.create<host::Menu>();
    case host::kMethodKind:
        return library_.create<host::Method>();
    case host::kUnitRelationKind:
        return library_.create<host::UnitRelation>();
    case host::kItemArrayKind:
        return library_.create<host::ItemArray>();
    case host::kCollectionKind:
        return library_.create<host::ItemCollection>();
    case host::kRefreshRelationKind:
    case host::kEditDisplayKind:
        break;
    }
    // RefreshRelation and EditDisplay kinds leave the switch, as does any unlisted kind value, and
    // all of them get a RefreshRelation.
    return library_.create<host::RefreshRelation>();
}

void Host::freshen(host::ItemKind kind, std::u16string_view name) {
    // The item is looked up before recording is suspended. Unregistered names and kinds other than
    // variables and commands are left unchanged.
    Ref<host::Object> obj = item(kind, name);
    Recorder::Suspend quiet(*recorder_);
    if (auto* v = dynamic_cast<Variable*>(obj.get())) {
        v->type = host::make<VariableType>(recorder_);
    } else if (auto* c = dynamic_cast<Command*>(obj.get())) {
        c->transactions = host::make<TransactionList>(recorder_);
    }
}

Ref<host::Object> Host::compute(host::ItemKind kind, std::u16string_view name) {
    component::MemberArguments arguments;
    arguments.kernel = kernel_;
    arguments.model = componentModel_;
    arguments.name = name;
    arguments.obj = item(kind, name);
    // Kinds without a Compute member return the item unchanged. Recording is not suspended here,
    // so it follows the recorder's current state.
    if (const component::Member* member = component::computeMemberOf(kind)) {
        return member->call(model_, arguments).object;
    }
    return arguments.obj;
}

Ref<host::Object> Host::computed(host::ItemKind kind, std::u16string_view name) {
    ItemDefinition* d = registryOf(componentModel_).definition(name, kind);
    if (d == nullptr) {
        return nullptr;
    }
    Ref<host::Object> obj = Ref<host::Object>::share(d->owner());
    if (!d->computed) {
        // The flag is set before computing, so a definition that looks itself up during Compute
        // gets its item back instead of recursing.
        d->computed = true; // first: a definition may look itself up
        Recorder::Suspend quiet(*recorder_);
        // The member's result is ignored; callers always receive the registered item taken above.
        compute(kind, name);
    }
    return obj;
}

bool Host::isComputed(host::ItemKind kind, std::u16string_view name) const {
    const ItemDefinition* d = registryOf(componentModel_).definition(name, kind);
    return d != nullptr && d->computed;
}

void Host::computeAll() {
    // Iterates over a copy because computing may register new definitions, and a push_back onto
    // the live vector could invalidate this loop.
    for (const auto& d : std::vector(registryOf(componentModel_).definitions)) {
        const auto* r = static_cast<const ItemRef*>(d->ref.get());
        computed(static_cast<host::ItemKind>(r->kind), r->name);
    }
}

host::Variant Host::value(std::u16string_view variable) {
    // A cached value wins. Otherwise the value is derived from the variable's type and is not
    // stored in the cache.
    if (auto it = values_.find(variable); it != values_.end()) {
        return it->second;
    }
    const Ref<host::Variable> v = itemAs<host::Variable>(computed(host::kVariableKind, variable));
    const auto* registered = exactly<Variable>(v.get());
    const auto* type =
        registered != nullptr ? exactly<VariableType>(registered->type.get()) : nullptr;
    if (type == nullptr) {
        // Unregistered variables, and variables without a type object, read as integer 0.
        return std::int32_t{0};
    }
    if (type->defaultValue) {
        return *type->defaultValue;
    }
    // Without a default value, a float type reads as 0.0F, packed ASCII as empty text, and any
    // other type as integer 0.
    if (type->typeCode == host::kFloat) {
        return 0.0F;
    }
    if (type->typeCode == host::kPackedAscii) {
        return std::u16string();
    }
    return std::int32_t{0};
}

void Host::setValue(const std::u16string& variable, host::Variant value) {
    values_[variable] = std::move(value);
}

void Host::setValueText(const std::u16string& variable, const std::u16string& textValue) {
    auto v = cast<Variable>(computed(host::kVariableKind, variable));
    if (!v) {
        throw host::Error(host::kInvalidArg, u"No variable named \"" + variable + u"\"");
    }
    auto* type = dynamic_cast<VariableType*>(v->type.get());
    // A missing type or type code becomes -1, which takes the whole-number path below.
    const std::int32_t code = type != nullptr ? type->typeCode.value_or(-1) : -1;
    if (code == host::kPackedAscii) {
        setValue(variable, textValue);
        return;
    }
    if (code == host::kDate) {
        try {
            // packDate only validates the text, and its result is discarded; a codec error becomes
            // a type mismatch naming the codec's message.
            hart::packDate(host::toUtf8(textValue)); // a date is kept as its text YYYY-MM-DD
        } catch (const hart::CodecError& e) {
            throw host::Error(host::kTypeMismatch, host::fromUtf8(e.what()));
        }
        setValue(variable, textValue);
        return;
    }
    // The text is converted to a number by Variant's own number conversion.
    const double number = host::Variant(textValue).number();
    if (code == host::kFloat) {
        setValue(variable, static_cast<float>(number));
    } else if (number != std::floor(number) || std::fabs(number) > 2147483647.0) {
        throw host::Error(host::kTypeMismatch,
                          u"\"" + textValue + u"\" is not a whole number for " + variable);
    } else {
        setValue(variable, static_cast<std::int32_t>(number));
    }
}

void Host::dropArrayElement(const std::u16string& array, std::int16_t index) {
    // The index is kept as decimal text so it matches the rounded text that GetArrayElement
    // builds.
    dropped_.emplace(array, host::fromUtf8(std::to_string(index)));
}

void Host::dropCollectionMember(const std::u16string& collection, const std::u16string& member) {
    dropped_.emplace(collection, member);
}

bool Host::dropped(std::u16string_view item, std::u16string_view part) const {
    // The empty check avoids building two strings for every look-up when nothing is dropped.
    return !dropped_.empty() && dropped_.contains({std::u16string(item), std::u16string(part)});
}

LiveLink& Host::attach(hartlink::Channel& channel, const hart::Address& device) {
    // Replaces any earlier link, destroying it first.
    link_ = std::make_unique<LiveLink>(*this, channel, device);
    return *link_;
}

void Host::detach() {
    link_.reset();
}

void Host::runMethod(const std::u16string& name, dd::VariantBool inAbort) {
    // An unregistered method name passes an empty object on to the body run.
    Ref<host::Object> obj = item(host::kMethodKind, name);
    model_.ExecuteMethodBody(kernel_, componentModel_, name, obj, inAbort);
}

} // namespace substitute
