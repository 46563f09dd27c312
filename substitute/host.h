// The substitute host: loads the component the way a device manager does (the eight Init...
// members), keeps the registry, computes definitions when first needed, holds the parameter
// cache, collects error-sink texts, records journals and runs methods against a scripted
// method-execution context.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "component/data_model.h"
#include "hart/frame.h"
#include "substitute/objects.h"
#include "substitute/recorder.h"

namespace hartlink {
class Channel;
}

namespace substitute {

class Host;
class LiveLink;

// Creates the host's objects in memory by class identifier.
class Library final : public host::Library {
  public:
    Library(RecorderRef recorder, Host* host) : recorder_(std::move(recorder)), host_(host) {}
    Ref<host::Object> Create(const host::Guid& clsid, std::string_view name) override;

  private:
    Ref<host::Object> make(const host::Guid& clsid, std::string_view name);
    RecorderRef recorder_;
    Host* host_;
};

// The person in front of the host during a method run. The default answers come from the
// script; tools put a terminal behind it.
class Operator {
  public:
    Operator() = default;
    Operator(const Operator&) = delete;
    Operator& operator=(const Operator&) = delete;
    virtual ~Operator() = default;
    // Each returns false when the person asks to abort.
    virtual bool acknowledge(const std::u16string& prompt) = 0;
    virtual bool select(const std::u16string& prompt, const std::vector<std::u16string>& options,
                        std::int32_t& choice) = 0;
    virtual bool enterValue(const std::u16string& prompt, double& value) = 0;
    // A new value of the device variable `variable`; by default entered as any value.
    virtual bool enterVariableValue(const std::u16string& prompt, const std::u16string& variable,
                                    double& value) {
        (void)variable;
        return enterValue(prompt, value);
    }
    virtual void delay(std::int32_t seconds, const std::u16string& prompt) = 0;
    virtual void responseStatus(std::int16_t command, std::uint8_t code,
                                const std::u16string& text) = 0;
    virtual void sent(std::int16_t command, std::optional<std::int16_t> transaction,
                      std::uint8_t code) = 0;
    // Asked after every checked service: true makes Status non-zero (Ctrl-C at a terminal).
    virtual bool abortRequested() { return false; }
};

// What the scripted method-execution context does.
struct MethodScript {
    // Answers in order: the choice index for SelectFromList, the value for
    // GetLocalVariableValue and GetDeviceVariableValue. Acknowledge takes none.
    std::deque<double> answers;
    // Status turns non-zero right after the Nth checked service (1-based); 0 never.
    int abortAtCheckedService = 0;
    // Response code that Send reports per command number (default 0).
    std::map<std::int16_t, std::uint8_t> responseCodes;
    // What GetLocalVariableValue returns; non-zero: the user cancelled and the value stays.
    std::int32_t localValueResult = 0;
    // Whether the context offers its second interface.
    bool offerContextEx = true;
    // Optional person behind the prompts; without one the answers above are used.
    Operator* person = nullptr;
};

// What a method run did, for tests and tools. It keeps at most kMaxEntries sends and as many
// prompts; a run that reaches the cap is aborted at its next checked service, so that a body
// that loops until the user aborts ends even when nobody does.
struct MethodLog {
    static constexpr std::size_t kMaxEntries = 10000;
    struct Send {
        std::int16_t command;
        std::optional<std::int16_t> transaction;
        std::uint8_t code;
    };
    void add(Send send) {
        if (sends.size() < kMaxEntries) {
            sends.push_back(send);
        }
    }
    void add(std::u16string prompt) {
        if (prompts.size() < kMaxEntries) {
            prompts.push_back(std::move(prompt));
        }
    }
    [[nodiscard]] bool full() const {
        return sends.size() >= kMaxEntries || prompts.size() >= kMaxEntries;
    }
    std::vector<Send> sends;
    std::vector<std::u16string> prompts;
    int checkedServices = 0;
    int localsPublished = 0;
    Ref<host::Collection> lastLocals;
};

class Host {
  public:
    explicit Host(dd::Settings settings = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Calls the eight Init... members (not recorded, not counted).
    void load();

    component::DataModel& model() { return model_; }
    Recorder& recorder() { return *recorder_; }
    Library& library() { return library_; }
    const Ref<host::Kernel>& kernel() const { return kernel_; }
    const Ref<host::ComponentModel>& componentModel() const { return componentModel_; }
    const Ref<ItemList>& commandList() const { return commandList_; }
    const Ref<ItemList>& relationList() const { return relationList_; }

    // Registered names of one kind, in registration order.
    std::vector<std::u16string> names(host::ItemKind kind) const;
    // The registered item object of that kind and name, or Nothing.
    Ref<host::Object> item(host::ItemKind kind, std::u16string_view name) const;
    // A new, unregistered host object of the kind (not recorded, not counted), for calls
    // with names that are not registered.
    Ref<host::Object> newItem(host::ItemKind kind);
    // The item after its Compute... member ran once (run on first need, unrecorded).
    Ref<host::Object> computed(host::ItemKind kind, std::u16string_view name);
    // Whether computed() has run the member for that item already.
    [[nodiscard]] bool isComputed(host::ItemKind kind, std::u16string_view name) const;
    void computeAll();
    // Gives a registered item fresh host-owned parts, as a host does before it asks for a
    // definition again: a variable's type object and a command's transaction list are only
    // added to by the component, so a second Compute call would otherwise add twice.
    void freshen(host::ItemKind kind, std::u16string_view name);
    // Runs the kind's Compute... member now (recorded when recording).
    Ref<host::Object> compute(host::ItemKind kind, std::u16string_view name);
    // The registered definition of a reference, or Nothing.
    Ref<host::ItemDefinition> find(std::u16string_view name, std::int32_t kind) const;

    // The parameter cache, by variable name (found by a view of the name too).
    using ValueCache = std::map<std::u16string, host::Variant, std::less<>>;
    host::Variant value(std::u16string_view variable);
    void setValue(const std::u16string& variable, host::Variant value);
    // Sets from text ("--set VAR=VALUE"), typed after the variable's definition.
    void setValueText(const std::u16string& variable, const std::u16string& text);
    [[nodiscard]] const ValueCache& values() const { return values_; }
    // Puts back a parameter cache saved from values() (tests that repeat a method run).
    void restoreValues(ValueCache saved) { values_ = std::move(saved); }

    // The texts the component sent to the error sink.
    std::vector<std::u16string>& errors() { return errors_; }

    // Run-time look-ups that fail on purpose: an array element or a collection member that
    // the Kernel reports as absent.
    void dropArrayElement(const std::u16string& array, std::int16_t index);
    void dropCollectionMember(const std::u16string& collection, const std::u16string& member);
    [[nodiscard]] bool dropped(std::u16string_view item, std::u16string_view part) const;
    [[nodiscard]] bool anyDropped() const { return !dropped_.empty(); }

    // Method runs.
    MethodScript& script() { return script_; }
    MethodLog& methodLog() { return methodLog_; }
    void runMethod(const std::u16string& name, dd::VariantBool inAbort = dd::kFalse);
    // The language that DictionaryString and prompts use ("" = default text).
    std::u16string language;

    // The live link: while one is attached, Send and SendTransaction of method runs go to the
    // device through the channel; without one they are answered by the script.
    LiveLink& attach(hartlink::Channel& channel, const hart::Address& device);
    void detach();
    [[nodiscard]] LiveLink* link() const { return link_.get(); }

  private:
    friend class Library;
    RecorderRef recorder_;
    Library library_;
    component::DataModel model_;
    Ref<host::Kernel> kernel_;
    Ref<host::ComponentModel> componentModel_;
    Ref<ItemList> commandList_;
    Ref<ItemList> relationList_;
    ValueCache values_;
    std::vector<std::u16string> errors_;
    std::set<std::pair<std::u16string, std::u16string>> dropped_;
    MethodScript script_;
    MethodLog methodLog_;
    std::unique_ptr<LiveLink> link_;
};

// The registry and its lookups, shared by Kernel and ComponentModel.
class ItemRegistry final : public Hosted<host::ItemRegistry> {
  public:
    using Hosted::Hosted;
    Ref<host::ItemDefinition> Find(const Ref<host::ItemRef>& ref) override;
    void Add(const Ref<host::ItemDefinition>& definition) override;
    [[nodiscard]] Ref<ItemDefinition> lookup(std::u16string_view name, std::int32_t kind) const;
    // The same without a new reference, or nullptr.
    [[nodiscard]] ItemDefinition* definition(std::u16string_view name, std::int32_t kind) const;
    std::vector<Ref<ItemDefinition>> definitions;
    std::vector<Ref<host::Object>> items;

  private:
    // Registered names of one kind, hashed into open slots: the walk looks names up thousands
    // of times. Each slot keeps the name the item was registered under, as the host's text
    // store keeps it (a view that stays good however the ItemRef changes later); the registry's
    // `definitions` keeps the definitions alive.
    class NameIndex {
      public:
        [[nodiscard]] ItemDefinition* find(std::u16string_view name) const;
        // `name` is a view the host's text store keeps.
        void add(std::u16string_view name, ItemDefinition* definition);

      private:
        struct Slot {
            std::u16string_view name;
            ItemDefinition* definition = nullptr;
        };
        // Puts a slot where its name's probe ends (there is room).
        void place(Slot slot);
        std::vector<Slot> slots_; // a power of two of them, at most half taken
        std::size_t taken_ = 0;
    };
    std::array<NameIndex, 10> byKind_; // kinds 0 to 9
};

} // namespace substitute
