/*
 * Implements MethodRun and the two narrowing helpers. The constructor creates the status and
 * display buffers only for locals the frame declares, obtains the method context and applies the
 * frame's handling settings. Each prompting service publishes the locals first, then calls the
 * context. Each checked service then runs abortCheck, which throws AbortRequested; perform catches
 * it and runs abortSequence. The locals live in one heap Locals object that the reference members
 * and every published collection share.
 */
#include "dd/methods/frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dd/commands/commands.h"
#include "dd/common/collection.h"
#include "dd/methods/methods.h"

namespace dd::methods {

namespace {

// The host language's overflow error (DISP_E_OVERFLOW).
constexpr std::int32_t kOverflow = static_cast<std::int32_t>(0x8002000A);

constexpr std::int32_t kStatusSize = 3;
// Matches the initial value 60 of slen1 in Locals.
constexpr std::int32_t kDisplaySize = 60;
constexpr std::uint8_t kAllBits = 255;
constexpr std::int32_t kDefaultAction = 0;

// Gives the key under which publishLocals adds each declared local; the empty view after the
// switch is reached only for a value outside the enum.
std::u16string_view keyOf(Local local) {
    switch (local) {
    case Local::rc:
        return u"rc";
    case Local::varid:
        return u"varid";
    case Local::status:
        return u"status";
    case Local::fval:
        return u"fval";
    case Local::disp_string1:
        return u"disp_string1";
    case Local::slen1:
        return u"slen1";
    }
    return {};
}

} // namespace

// Defaults: rc 0, fval 0.0F, slen1 60, and a three-entry id list, so variableId can fill entries 0
// to 2. Status and display stay empty unless the constructor puts a buffer in them.
struct MethodRun::Locals final : host::Object {
    [[nodiscard]] std::string_view TypeName() const noexcept override { return "Locals"; }
    host::Variant rc = std::int32_t{0};
    host::Variant varid = host::ArrayI4{0, 0, 0};
    host::Variant status;
    host::Variant fval = 0.0F;
    host::Variant display;
    host::Variant slen1 = std::int32_t{60};
};

// The reference members bind to fields of locals_, which works only because locals_ is declared
// before them in the class and so is constructed first.
MethodRun::MethodRun(const BodyCall& call, const Frame& frame)
    : call_(call), frame_(frame), locals_(host::make<Locals>()), rc_(locals_->rc),
      varid_(locals_->varid), statusLocal_(locals_->status), fval_(locals_->fval),
      displayLocal_(locals_->display), slen1_(locals_->slen1) {
    const auto declares = [&](Local local) {
        return std::ranges::find(frame_.locals, local) != frame_.locals.end();
    };
    if (declares(Local::status)) {
        status_ = call_.call.library.create<host::ByteArray>();
        status_->put_Size(kStatusSize);
        statusLocal_ = status_;
    }
    if (declares(Local::disp_string1)) {
        display_ = call_.call.library.create<host::ByteArray>();
        display_->put_Size(kDisplaySize);
        displayLocal_ = display_;
    }
    // Handling settings are made in the frame's order, after the context exists, since they are
    // calls on it.
    context_ = call_.call.model->CreateMethodContext(call_.obj, call_.name);
    contextEx_ = host::require<host::MethodContextEx>(context_, "The method context");
    for (const Handling handling : frame_.handling) {
        switch (handling) {
        case Handling::responseCode:
            context_->SetResponseCodeHandling(kDefaultAction);
            break;
        case Handling::commStatus:
            context_->SetCommStatusHandling(kAllBits, kDefaultAction);
            break;
        case Handling::deviceStatus:
            context_->SetDeviceStatusHandling(kAllBits, kDefaultAction);
            break;
        case Handling::noDevice:
            context_->SetNoDeviceHandling(kDefaultAction);
            break;
        }
    }
}

MethodRun::~MethodRun() = default;

// ---- services followed by the abort check ----

std::int32_t MethodRun::acknowledge(std::u16string_view prompt, const host::Variant& ids) {
    // Publishing right before the prompt lets the host show the current locals; if the abort check
    // fires afterwards, the prompt's result is never returned.
    publishLocals();
    const std::int32_t result = context_->Acknowledge(prompt, ids);
    abortCheck();
    return result;
}

std::int32_t MethodRun::acknowledgeDisplay(const host::Variant& ids) {
    publishLocals();
    // Needs a frame that declares disp_string1, since display_ is empty otherwise; kEntryFrame
    // does.
    const std::int32_t result = context_->Acknowledge(display_->get_Text(), ids);
    abortCheck();
    return result;
}

void MethodRun::delay(std::int32_t seconds, std::u16string_view prompt, const host::Variant& ids) {
    publishLocals();
    context_->Delay(seconds, prompt, ids);
    abortCheck();
}

// Shows a response rather than prompting for a value, so it does not publish the locals first.
void MethodRun::displayResponseStatus(std::int16_t command, std::uint8_t code) {
    context_->DisplayResponseStatus(command, code);
    abortCheck();
}

std::int32_t MethodRun::getDeviceVariableValue(std::u16string_view prompt, const host::Variant& ids,
                                               std::u16string_view name) {
    publishLocals();
    const std::int32_t result = context_->GetDeviceVariableValue(prompt, ids, name);
    abortCheck();
    return result;
}

std::int32_t MethodRun::getLocalVariableValue(std::u16string_view prompt,
                                              const host::Variant& ids) {
    publishLocals();
    // fval_ goes by reference, so the host writes the edited value into the Locals field that
    // fval() reads.
    const std::int32_t result = context_->GetLocalVariableValue(prompt, ids, host::ByRef{&fval_});
    abortCheck();
    return result;
}

std::int32_t MethodRun::selectFromList(std::u16string_view prompt, const host::Variant& ids,
                                       std::u16string_view options) {
    publishLocals();
    const std::int32_t result = context_->SelectFromList(prompt, ids, options);
    abortCheck();
    return result;
}

void MethodRun::send(std::int16_t command) {
    // The host fills status_, whose element 0 responseCode reads. Frames that call send must
    // therefore declare the status local.
    context_->Send(command, status_);
    abortCheck();
}

void MethodRun::sendTransaction(std::int16_t command, std::int16_t transaction) {
    context_->SendTransaction(command, transaction);
    abortCheck();
}

void MethodRun::variableId(std::size_t entry, std::u16string_view name) {
    const std::int16_t id = context_->VariableId(name);
    abortCheck();
    // The id is stored only after the abort check passes, so an abort leaves the entry as it was;
    // at() throws for an entry above 2.
    varid_.as<host::ArrayI4>().at(entry) = id;
}

// ---- indexed parameter access and response codes ----

void MethodRun::setIndex(arrays::IndexedParameter parameter) {
    // Selects the parameter that the next command 144 or 145 reads or writes; this call is not
    // followed by an abort check.
    context_->SetIntegerValue(u"variable_array_index", parameter.number());
}

std::uint8_t MethodRun::responseCode() {
    return status_->get_Element(0);
}

// Code 0 is returned without being shown. For a code such as 5, DisplayResponseStatus(command, 5)
// runs and 5 is returned, unless the abort check inside throws first.
std::uint8_t MethodRun::reportResponse(std::int16_t command) {
    if (responseCode() == 0) {
        return 0;
    }
    const std::uint8_t code = responseCode();
    displayResponseStatus(command, code);
    return code;
}

bool MethodRun::isWarning(std::int16_t command, std::uint8_t code) {
    return commands::isWarning(command, code);
}

// ---- locals ----

std::int32_t MethodRun::rc() const {
    return host::narrow<std::int32_t>(rc_.deref().number());
}

void MethodRun::setRc(std::int32_t value) {
    rc_ = value;
}

float MethodRun::fval() const {
    // Passing through toSingle makes a host value beyond the Single range fail instead of turning
    // into infinity.
    return toSingle(fval_.deref().number());
}

void MethodRun::setFval(float value) {
    fval_ = value;
}

void MethodRun::setDisplayText(const std::u16string& text) {
    display_->put_Text(text);
}

host::Variant& MethodRun::local(Local which) {
    switch (which) {
    case Local::rc:
        return rc_;
    case Local::varid:
        return varid_;
    case Local::status:
        return statusLocal_;
    case Local::fval:
        return fval_;
    case Local::disp_string1:
        return displayLocal_;
    case Local::slen1:
        return slen1_;
    }
    throw host::Error(host::kInvalidArg, u"Unknown local");
}

// A new keyed collection on every prompt, so that the host sees the locals as they are now.
void MethodRun::publishLocals() {
    // keepAlive ties the Locals object to the collection. Entries go in by reference, in the
    // frame's declaration order.
    const auto locals = host::make<dd::Collection>();
    locals->keepAlive(locals_);
    for (const Local declared : frame_.locals) {
        locals->Add(host::ByRef{&local(declared)}, std::u16string(keyOf(declared)));
    }
    context_->SetLocals(locals);
}

// ---- abort protocol ----

void MethodRun::abortCheck() {
    // Status bits that are also set in inAbort are masked off; any other set bit throws
    // AbortRequested, and perform catches it.
    const auto notInAbort = static_cast<std::int16_t>(~call_.inAbort);
    if (static_cast<std::int16_t>(context_->get_Status() & notInAbort) != 0) {
        throw AbortRequested{};
    }
}

// Runs every registered abort method nested, as an abort, with this run's Kernel, model and
// Obj; then lets the host look each one up once more through the Kernel.
void MethodRun::abortSequence() {
    const BodyCall& c = call_;
    for (const host::Variant& item : context_->get_AbortMethods()->Enumerate()) {
        const auto ref = host::require<host::ItemRef>(item.deref().object(), "An abort method");
        c.call.model->get_Registry()->Find(ref)->get_AsMethod();
        VariantBool inAbort = kTrue;
        // The nested run receives inAbort true, so its own abort checks are masked and its looping
        // bodies are bounded by nextPass.
        Execute(c.call, ref->get_Name(), c.obj, inAbort);
    }
    // This second loop starts only after every abort method has run.
    for (const host::Variant& item : context_->get_AbortMethods()->Enumerate()) {
        c.call.kernel->GetMethod(
            host::require<host::ItemRef>(item.deref().object(), "An abort method"));
    }
}

std::int16_t toInteger(std::int32_t value) {
    // For example, 32767 passes and 32768 throws the overflow error.
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw host::Error(kOverflow, u"Overflow: the value does not fit an Integer");
    }
    return static_cast<std::int16_t>(value);
}

float toSingle(double value) {
    // The smallest magnitude that rounds to infinity as a Single: the largest Single plus half
    // a unit in its last place.
    constexpr double kBeyondSingle = 0x1.ffffffp127;
    // The comparison is >= because a value exactly halfway rounds to even, which is infinity. NaN
    // compares false here, so it passes through.
    if (std::fabs(value) >= kBeyondSingle) {
        throw host::Error(kOverflow, u"Overflow: the value does not fit a Single");
    }
    return static_cast<float>(value);
}

} // namespace dd::methods
