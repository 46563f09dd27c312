// The frame every method body runs in: its buffers and locals, the method-execution context
// with its second interface, the handling settings, the abort check after each checked
// service and the abort sequence that ends a body when the host asks it to stop.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "dd/arrays/array_table.h"
#include "dd/common/call.h"

namespace dd::methods {

// The arguments of one body run, as ExecuteMethodBody received them.
struct BodyCall {
    const ComputeCall& call;
    const std::u16string& name;
    const host::Ref<host::Object>& obj;
    VariantBool& inAbort;
};

using Body = void (*)(const BodyCall&);

// The locals a body may declare; each is published under its own name as key.
enum class Local : std::uint8_t { rc, varid, status, fval, disp_string1, slen1 };

// The handling services, each always called with mask 255 (where it has one) and action 0.
enum class Handling : std::uint8_t { responseCode, commStatus, deviceStatus, noDevice };

// The locals of a body that declares only the status buffer.
inline constexpr Local kStatusOnly[] = {Local::status};

// What a body declares: its locals in declaration order and its handling settings in the order
// it makes them. The status and display buffers exist exactly when their locals are declared.
struct Frame {
    std::span<const Local> locals;
    std::span<const Handling> handling;
};

// One body run. Members named after a context service that the abort check follows make that
// check themselves; every other service is reached through operator->. The prompting members
// publish the locals right before they prompt.
class MethodRun {
  public:
    // Creates the buffers, obtains the context and its second interface, makes the handling
    // settings.
    MethodRun(const BodyCall& call, const Frame& frame);
    ~MethodRun();
    MethodRun(const MethodRun&) = delete;
    MethodRun& operator=(const MethodRun&) = delete;

    // Runs the body's steps. An abort check that fires ends them and runs the abort sequence;
    // host errors pass through as the failure of the member.
    template <class Steps> void perform(Steps&& steps) {
        perform(std::forward<Steps>(steps), [] {});
    }
    // The same, with `cleanUp` run before the abort sequence when an abort check fires: it
    // puts right what the steps left half done. It calls services directly (m->...), since
    // the abort check would fire again.
    template <class Steps, class CleanUp> void perform(Steps&& steps, CleanUp&& cleanUp) {
        try {
            std::forward<Steps>(steps)();
        } catch (const AbortRequested&) {
            std::forward<CleanUp>(cleanUp)();
            abortSequence();
        }
    }

    // Whether a looping body goes round once more. Always true for a normal run; a body run
    // as an abort method cannot be stopped by the user (its abort check is masked), so it
    // gets at most kMaxPassesInAbort passes and then returns.
    bool nextPass() { return call_.inAbort == kFalse || passes_++ < kMaxPassesInAbort; }
    static constexpr int kMaxPassesInAbort = 10;

    host::MethodContext* operator->() const { return context_.get(); }

    // Services followed by the abort check.
    std::int32_t acknowledge(std::u16string_view prompt, const host::Variant& ids);
    // Acknowledge with the text of the display buffer, read after the locals are published.
    std::int32_t acknowledgeDisplay(const host::Variant& ids);
    void delay(std::int32_t seconds, std::u16string_view prompt, const host::Variant& ids);
    void displayResponseStatus(std::int16_t command, std::uint8_t code);
    std::int32_t getDeviceVariableValue(std::u16string_view prompt, const host::Variant& ids,
                                        std::u16string_view name);
    // The user edits "fval", which the host writes back.
    std::int32_t getLocalVariableValue(std::u16string_view prompt, const host::Variant& ids);
    std::int32_t selectFromList(std::u16string_view prompt, const host::Variant& ids,
                                std::u16string_view options);
    // Sends with the status buffer.
    void send(std::int16_t command);
    void sendTransaction(std::int16_t command, std::int16_t transaction);
    // Entry `entry` of the id list := VariableId(name).
    void variableId(std::size_t entry, std::u16string_view name);

    // The indexed parameter access through variable_array_index and commands 144 and 145.
    void setIndex(arrays::IndexedParameter parameter);
    void read() { send(kReadUnitParameter); }
    void write() { send(kWriteUnitParameter); }
    // The response code of the last Send (Element(0) of the status buffer).
    std::uint8_t responseCode();
    // Shows a non-zero response code of `command`; returns the code shown, 0 when none.
    std::uint8_t reportResponse(std::int16_t command);
    // Whether `code` is a warning of `command`: the device carried the command out and says
    // something about it, so a body goes on as after response code 0.
    static bool isWarning(std::int16_t command, std::uint8_t code);

    // Locals.
    [[nodiscard]] std::int32_t rc() const;
    void setRc(std::int32_t value);
    [[nodiscard]] float fval() const;
    void setFval(float value);
    void setDisplayText(const std::u16string& text);
    // The id list as prompts take it (by reference), and the Integer 0 of a prompt without
    // references.
    host::Variant ids() { return host::ByRef{&varid_}; }
    static host::Variant noIds() { return std::int16_t{0}; }

    static constexpr std::int16_t kReadUnitParameter = 144;
    static constexpr std::int16_t kWriteUnitParameter = 145;

  private:
    struct AbortRequested {};

    void abortCheck();
    void publishLocals();
    void abortSequence();
    host::Variant& local(Local which);

    const BodyCall& call_;
    Frame frame_;
    host::Ref<host::ByteArray> status_;
    host::Ref<host::ByteArray> display_;
    host::Ref<host::MethodContext> context_;
    host::Ref<host::MethodContextEx> contextEx_;
    // The locals as the host sees them through the published collections: they live on the
    // heap, shared by this run and every collection published, so that a host that keeps a
    // collection after the body returns still reads valid values (the last ones the body had).
    struct Locals;
    host::Ref<Locals> locals_;
    host::Variant& rc_;
    host::Variant& varid_;
    host::Variant& statusLocal_;
    host::Variant& fval_;
    host::Variant& displayLocal_;
    host::Variant& slen1_;
    int passes_ = 0;
};

// Narrows a Long to an Integer the way the host's language does: a value outside the range
// fails the member instead of wrapping around.
std::int16_t toInteger(std::int32_t value);
// Narrows a Double to a Single the same way: a value beyond the Single range fails the member
// with Overflow instead of becoming infinite. NaN stays NaN.
float toSingle(double value);

// The row of a body's group table whose name is the method being run.
template <class Row, std::size_t N>
const Row& rowFor(const std::array<Row, N>& rows, std::u16string_view name) {
    for (const Row& row : rows) {
        if (row.name == name) {
            return row;
        }
    }
    throw host::Error(host::kInvalidArg, u"No body constants for " + std::u16string(name));
}

} // namespace dd::methods
