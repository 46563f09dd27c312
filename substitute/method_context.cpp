/*
 * Implements the method context that device-description methods call for prompts, value access and
 * command sending, journaling each service through the Recorder. Values live in the Host cache.
 * Prompts are expanded by formatPrompt, which replaces %{n} markers with the formatFormatValue
 * text of variables named by ids; those ids are 1-based registration positions, the same numbers
 * VariableId returns. Answers come from an attached Operator when the script has one, and
 * otherwise from the script's queued answers. Commands go through the host's LiveLink when one is
 * attached, and otherwise take scripted response codes. Services that call checked() can set
 * Status to 1 once the scripted abort point, a full method log or an operator's abort request is
 * reached.
 */
#include "substitute/method_context.h"

#include <array>
#include <cstdio>

#include "substitute/host.h"
#include "substitute/live_link.h"
#include "substitute/responses.h"
#include "text/localized_text.h"

namespace substitute {

namespace {

// Splits on semicolons and keeps empty pieces. "a;;b" gives "a", "", "b"; text without a
// semicolon, including empty text, gives one piece.
std::vector<std::u16string> splitOptions(std::u16string_view options) {
    std::vector<std::u16string> out;
    std::size_t start = 0;
    for (;;) {
        const auto semi = options.find(u';', start);
        // On the last piece, semi is npos, so the count is huge; substr clamps it, and the piece
        // runs to the end of the text.
        out.emplace_back(options.substr(start, semi - start));
        if (semi == std::u16string_view::npos) {
            return out;
        }
        start = semi + 1;
    }
}

// status_ starts at 0 and is set only to 1, and no shown code resets it. abortMethods_ holds
// ItemRefs of the method kind, in the order they were added.
class MethodContext : public Hosted<host::MethodContext> {
  public:
    MethodContext(const RecorderRef& r, Host* host)
        : Hosted(r), abortMethods_(host::make<ItemRefCollection>(r)), host_(host) {}

    std::int16_t get_Status() override { return rec().get(*this, "Status", status_); }
    Ref<host::Collection> get_AbortMethods() override {
        return rec().get(*this, "AbortMethods", Ref<host::Collection>(abortMethods_));
    }
    void SetCommStatusHandling(std::uint8_t mask, std::int32_t action) override {
        rec().call(*this, "SetCommStatusHandling", {mask, action});
    }
    void SetResponseCodeHandling(std::int32_t action) override {
        rec().call(*this, "SetResponseCodeHandling", {action});
    }
    void SetDeviceStatusHandling(std::uint8_t mask, std::int32_t action) override {
        rec().call(*this, "SetDeviceStatusHandling", {mask, action});
    }
    void SetNoDeviceHandling(std::int32_t action) override {
        rec().call(*this, "SetNoDeviceHandling", {action});
    }
    // A declined acknowledgement sets Status to 1, yet the call still returns 0. The journal entry
    // is written only after the prompt has been shown and answered.
    std::int32_t Acknowledge(std::u16string_view promptText, const Variant& ids) override {
        const std::u16string prompt(promptText);
        rec().enter();
        const auto shown = show(prompt, ids);
        if (auto* p = person(); p != nullptr && !p->acknowledge(shown)) {
            status_ = 1;
        }
        rec().log(*this, "Acknowledge", Access::Call, {prompt, ids}, std::int32_t{0});
        checked();
        return 0;
    }
    // Appends without checking for duplicates, so a name added twice appears twice. Like the other
    // collection and assignment services, it does not call checked().
    bool AddAbortMethod(std::u16string_view nameText) override {
        const std::u16string name(nameText);
        rec().enter();
        auto ref = host::make<ItemRef>(recorder());
        ref->name = rec().keepText(name);
        ref->kind = host::kMethodKind;
        abortMethods_->items.emplace_back(ref);
        rec().log(*this, "AddAbortMethod", Access::Call, {name}, true);
        return true;
    }
    bool AssignFloat(std::u16string_view nameText, float value) override {
        const std::u16string name(nameText);
        return assign("AssignFloat", name, value);
    }
    bool AssignInteger(std::u16string_view nameText, std::int16_t value) override {
        const std::u16string name(nameText);
        return assign("AssignInteger", name, value);
    }
    // Without an operator nothing waits; the prompt is still shown, logged and counted.
    void Delay(std::int32_t seconds, std::u16string_view promptText, const Variant& ids) override {
        const std::u16string prompt(promptText);
        rec().enter();
        const auto shown = show(prompt, ids);
        if (auto* p = person(); p != nullptr) {
            p->delay(seconds, shown);
        }
        rec().log(*this, "Delay", Access::Call, {seconds, prompt, ids});
        checked();
    }
    // The text shown comes from responseText for this command and code.
    void DisplayResponseStatus(std::int16_t command, std::uint8_t code) override {
        rec().enter();
        if (auto* p = person(); p != nullptr) {
            p->responseStatus(command, code, substitute::responseText(*host_, command, code));
        }
        rec().log(*this, "DisplayResponseStatus", Access::Call, {command, code});
        checked();
    }
    bool SetFloatValue(std::u16string_view nameText, float value) override {
        const std::u16string name(nameText);
        return assign("SetFloatValue", name, value);
    }
    double FloatValue(std::u16string_view nameText) override {
        const std::u16string name(nameText);
        return rec().call(*this, "FloatValue", {name}, host_->value(name).number());
    }
    double GetFloatValue(std::u16string_view nameText) override {
        const std::u16string name(nameText);
        return rec().call(*this, "GetFloatValue", {name}, host_->value(name).number());
    }
    std::int32_t GetDeviceVariableValue(std::u16string_view promptText, const Variant& ids,
                                        std::u16string_view nameText) override {
        const std::u16string prompt(promptText);
        const std::u16string name(nameText);
        rec().enter();
        // The answer starts from the current cached value, so an operator who declines leaves the
        // variable as it was.
        double value = host_->value(name).number();
        if (answer(show(prompt, ids), value, name)) {
            // Typed after the definition when the variable is registered, else kept as entered.
            if (host_->item(host::kVariableKind, name)) {
                // A registered variable receives the answer as text in %.9g form, so the host
                // converts it by the variable's type; 12.5 is passed as "12.5".
                host_->setValueText(name, host::fromUtf8(shortNumber(value)));
            } else {
                host_->setValue(name, value);
            }
        }
        rec().log(*this, "GetDeviceVariableValue", Access::Call, {prompt, ids, name},
                  std::int32_t{0});
        checked();
        return 0;
    }
    std::int32_t GetLocalVariableValue(std::u16string_view promptText, const Variant& ids,
                                       const Variant& value) override {
        const std::u16string prompt(promptText);
        rec().enter();
        // The entered value can only be written back through a ByRef with a target, so anything
        // else is a type mismatch.
        if (!value.holds<host::ByRef>() || value.as<host::ByRef>().target == nullptr) {
            throw host::Error(host::kTypeMismatch, u"The value must be passed by reference");
        }
        double entered = value.number();
        const std::int32_t result = host_->script().localValueResult;
        // The answer is stored, narrowed to float, only when the script's localValueResult is 0,
        // and that result is what the method receives.
        if (answer(show(prompt, ids), entered) && result == 0) {
            *value.as<host::ByRef>().target = static_cast<float>(entered);
        }
        rec().log(*this, "GetLocalVariableValue", Access::Call, {prompt, ids, value}, result);
        checked();
        return result;
    }
    bool SetIntegerValue(std::u16string_view nameText, std::int16_t value) override {
        const std::u16string name(nameText);
        return assign("SetIntegerValue", name, value);
    }
    std::int16_t GetIntegerValue(std::u16string_view nameText) override {
        const std::u16string name(nameText);
        return rec().call(*this, "GetIntegerValue", {name},
                          host::narrow<std::int16_t>(host_->value(name).number()));
    }
    bool SetLongValue(std::u16string_view nameText, std::int32_t value) override {
        const std::u16string name(nameText);
        return assign("SetLongValue", name, value);
    }
    std::int32_t GetLongValue(std::u16string_view nameText) override {
        const std::u16string name(nameText);
        return rec().call(*this, "GetLongValue", {name},
                          host::narrow<std::int32_t>(host_->value(name).number()));
    }
    // Removes only the first entry with the name and returns false when there is none. The
    // static_cast relies on abortMethods_ holding only the ItemRefs that AddAbortMethod puts
    // there.
    bool RemoveAbortMethod(std::u16string_view nameText) override {
        const std::u16string name(nameText);
        rec().enter();
        auto& items = abortMethods_->items;
        bool removed = false;
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (static_cast<ItemRef*>(it->get())->name == name) {
                items.erase(it);
                removed = true;
                break;
            }
        }
        rec().log(*this, "RemoveAbortMethod", Access::Call, {name}, removed);
        return removed;
    }
    std::int32_t SaveValues() override {
        return rec().call(*this, "SaveValues", {}, std::int32_t{0});
    }
    std::int32_t SelectFromList(std::u16string_view promptText, const Variant& ids,
                                std::u16string_view optionsText) override {
        const std::u16string prompt(promptText);
        const std::u16string options(optionsText);
        rec().enter();
        // The options are localized before splitting, so the choices follow the host language.
        const auto choices = splitOptions(text::pick(options, host_->language));
        std::int32_t choice = 0;
        const auto shown = show(prompt, ids);
        if (auto* p = person(); p != nullptr) {
            // A declined selection sets Status to 1. Without an operator, the next scripted answer
            // is the choice, and with no answers left it stays 0.
            if (!p->select(shown, choices, choice)) {
                status_ = 1;
            }
        } else if (!host_->script().answers.empty()) {
            choice = host::narrow<std::int32_t>(host_->script().answers.front());
            host_->script().answers.pop_front();
        }
        rec().log(*this, "SelectFromList", Access::Call, {prompt, ids, options}, choice);
        checked();
        return choice;
    }
    std::int32_t Send(std::int16_t command, const Ref<host::ByteArray>& buffer) override {
        rec().enter();
        // The scripted response code is the default. An attached link replaces it with the
        // device's real code and device status.
        std::uint8_t code = responseCode(command);
        std::uint8_t deviceStatus = 0;
        if (host_->link() != nullptr) {
            const Exchange x = exchange(command, std::nullopt);
            code = x.responseCode;
            deviceStatus = x.deviceStatus;
        }
        // The buffer is grown to at least 3 bytes and then receives the response code, the device
        // status and a 0. Its longer contents are kept.
        if (auto* b = dynamic_cast<ByteArray*>(buffer.get()); b != nullptr) {
            if (b->bytes.size() < 3) {
                b->bytes.resize(3);
            }
            b->bytes[0] = code;
            b->bytes[1] = deviceStatus;
            b->bytes[2] = 0;
        }
        host_->methodLog().add(MethodLog::Send{command, std::nullopt, code});
        if (auto* p = person(); p != nullptr) {
            p->sent(command, std::nullopt, code);
        }
        rec().log(*this, "Send", Access::Call, {command, buffer}, std::int32_t{0});
        checked();
        return 0;
    }
    std::int32_t SendTransaction(std::int16_t command, std::int16_t transaction) override {
        rec().enter();
        // The same as Send without a buffer. The device status is not kept.
        std::uint8_t code = responseCode(command);
        if (host_->link() != nullptr) {
            code = exchange(command, transaction).responseCode;
        }
        host_->methodLog().add(MethodLog::Send{command, transaction, code});
        if (auto* p = person(); p != nullptr) {
            p->sent(command, transaction, code);
        }
        rec().log(*this, "SendTransaction", Access::Call, {command, transaction}, std::int32_t{0});
        checked();
        return 0;
    }
    std::int16_t VariableId(std::u16string_view nameText) override {
        const std::u16string name(nameText);
        rec().enter();
        const auto names = host_->names(host::kVariableKind);
        std::int16_t id = 0;
        // Scans every name without stopping, so if a name repeats, its last position wins. An
        // unknown name gives 0, which formatPrompt skips.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                id = static_cast<std::int16_t>(i + 1);
            }
        }
        rec().log(*this, "VariableId", Access::Call, {name}, id);
        checked();
        return id;
    }
    bool AssignVariable(std::u16string_view destinationText,
                        std::u16string_view sourceText) override {
        const std::u16string destination(destinationText);
        const std::u16string source(sourceText);
        rec().enter();
        // Copies the cached value as it is, with its variant type, and reports true without
        // checking that the source exists.
        host_->setValue(destination, host_->value(source));
        rec().log(*this, "AssignVariable", Access::Call, {destination, source}, true);
        return true;
    }
    std::u16string DictionaryString(std::u16string_view textValueText) override {
        const std::u16string textValue(textValueText);
        return rec().call(*this, "DictionaryString", {textValue},
                          std::u16string(text::pick(textValue, host_->language)));
    }
    void SetLocals(const Ref<host::Collection>& locals) override {
        rec().call(*this, "SetLocals", {locals});
        // Counts each publication and keeps only the latest collection.
        ++host_->methodLog().localsPublished;
        host_->methodLog().lastLocals = locals;
    }

  private:
    // Returns null when the script runs without an operator.
    Operator* person() const { return host_->script().person; }

    // Each Set and Assign service stores the value with the C++ type of its own parameter, so
    // SetIntegerValue stores an int16 and SetFloatValue a float. All of them report true.
    template <class V> bool assign(std::string_view member, const std::u16string& name, V value) {
        rec().enter();
        host_->setValue(name, value);
        rec().log(*this, member, Access::Call, {name, value}, true);
        return true;
    }

    // Every expanded prompt is added to the method log, so the log shows prompts as they were
    // displayed.
    std::u16string show(const std::u16string& prompt, const Variant& ids) {
        auto shown = formatPrompt(*host_, prompt, ids);
        host_->methodLog().add(shown);
        return shown;
    }

    // The next scripted or typed value (of the device variable `variable`, if named); false
    // when none is given (the value stays).
    bool answer(const std::u16string& prompt, double& value, const std::u16string& variable = {}) {
        // An operator who declines sets Status to 1. Without an operator, the front scripted
        // answer is consumed, and the value stays unchanged when none are left.
        if (auto* p = person(); p != nullptr) {
            if (!(variable.empty() ? p->enterValue(prompt, value)
                                   : p->enterVariableValue(prompt, variable, value))) {
                status_ = 1;
                return false;
            }
            return true;
        }
        auto& answers = host_->script().answers;
        if (answers.empty()) {
            return false;
        }
        value = answers.front();
        answers.pop_front();
        return true;
    }

    // One command through the attached link; a transport or framing fault fails the service
    // with the reason, and the cache stays as it was.
    Exchange exchange(std::int16_t command, std::optional<std::int16_t> transaction) {
        try {
            // Any std::runtime_error from send is turned into a host failure that carries its
            // message.
            return host_->link()->send(command, transaction);
        } catch (const std::runtime_error& e) {
            throw host::Error(host::kFail, host::fromUtf8(e.what()));
        }
    }

    // A command with no scripted response code answers with 0.
    std::uint8_t responseCode(std::int16_t command) const {
        const auto& codes = host_->script().responseCodes;
        const auto it = codes.find(command);
        return it == codes.end() ? 0 : it->second;
    }

    // Counts each checked service. With abortAtCheckedService set to 3, the third checked service
    // and every later one sets Status to 1.
    void checked() {
        auto& log = host_->methodLog();
        ++log.checkedServices;
        const int at = host_->script().abortAtCheckedService;
        if ((at > 0 && log.checkedServices >= at) || log.full() ||
            (person() != nullptr && person()->abortRequested())) {
            status_ = 1;
        }
    }

    // Uses up to nine significant digits, so 12.5 gives "12.5" and 1e10 gives "1e+10".
    static std::string shortNumber(double v) {
        std::array<char, 32> buf{};
        std::snprintf(buf.data(), buf.size(), "%.9g", v);
        return buf.data();
    }

    std::int16_t status_ = 0;
    Ref<ItemRefCollection> abortMethods_;
    Host* host_;
};

// The usual context: the same object also offers MethodContextEx.
class MethodContextWithEx final : public MethodContext, public host::MethodContextEx {
  public:
    using MethodContext::MethodContext;
};

} // namespace

// Text values are shown as they are. A number that equals an enumeration key shows that entry's
// description, and the last match wins. Any other number is printed with the type's display
// format, or with %G. A constant unit, when present, is appended after a space.
std::u16string formatValue(Host& host, const std::u16string& name) {
    const host::Variant v = host.value(name);
    auto* var = dynamic_cast<Variable*>(host.item(host::kVariableKind, name).get());
    auto* type = var != nullptr ? dynamic_cast<VariableType*>(var->type.get()) : nullptr;
    std::u16string out;
    const EnumItem* entry = nullptr;
    if (type != nullptr && !v.deref().holds<std::u16string>()) {
        for (const auto& [value, item] : type->items) {
            if (value == v.number()) {
                entry = dynamic_cast<const EnumItem*>(item.get());
            }
        }
    }
    if (v.deref().holds<std::u16string>()) {
        out = v.deref().as<std::u16string>();
    } else if (entry != nullptr) {
        out = text::pick(entry->description, host.language); // an enumeration shows its text
    } else {
        std::string format = "%G";
        if (type != nullptr && type->displayFormat) {
            format = host::toUtf8(*type->displayFormat);
            // A format written without a leading percent sign gets one. So "5.2f" becomes "%5.2f",
            // and 3.14159 prints as " 3.14", or " 3.14 bar" with a unit.
            if (format.empty() || format[0] != '%') {
                format = "%" + format;
            }
        }
        // Integer conversions are tested first and receive a narrowed long. Floating conversions
        // receive the double. A format containing neither kind falls back to %G.
        const bool integral = format.find_first_of("diuxX") != std::string::npos;
        std::array<char, 64> buf{};
        if (integral) {
            std::snprintf(buf.data(), buf.size(), format.c_str(),
                          host::narrow<long>(v.number())); // NOLINT: format from the definition
        } else if (format.find_first_of("eEfgG") != std::string::npos) {
            std::snprintf(buf.data(), buf.size(), format.c_str(), v.number()); // NOLINT
        } else {
            std::snprintf(buf.data(), buf.size(), "%G", v.number());
        }
        out = host::fromUtf8(buf.data());
    }
    if (var != nullptr && var->constantUnit && !var->constantUnit->empty()) {
        out += u" " + std::u16string(text::pick(*var->constantUnit, host.language));
    }
    return out;
}

Ref<host::MethodContext> makeMethodContext(const RecorderRef& recorder, Host* host) {
    // The script chooses whether the context also offers MethodContextEx.
    if (host->script().offerContextEx) {
        return host::make<MethodContextWithEx>(recorder, host);
    }
    return host::make<MethodContext>(recorder, host);
}

std::u16string formatPrompt(Host& host, const std::u16string& prompt, const host::Variant& ids) {
    std::u16string shown(text::pick(prompt, host.language));
    const host::Variant& list = ids.deref();
    // Ids that are not an array of 4-byte integers leave the localized prompt unexpanded.
    if (!list.holds<host::ArrayI4>()) {
        return shown;
    }
    const auto names = host.names(host::kVariableKind);
    const auto& entries = list.as<host::ArrayI4>();
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const std::u16string marker = u"%{" + host::fromUtf8(std::to_string(n)) + u"}";
        const auto id = entries[n];
        // An id outside 1 through the number of registered variables is skipped, and its marker
        // stays in the text.
        if (id < 1 || static_cast<std::size_t>(id) > names.size()) {
            continue;
        }
        const std::u16string value = formatValue(host, names[static_cast<std::size_t>(id) - 1]);
        // Replaces every occurrence of the marker, resuming the search after the inserted text so
        // that a value containing the marker is not expanded again. With ids [3], each %{0}
        // becomes the formatted value of the third registered variable.
        for (auto at = shown.find(marker); at != std::u16string::npos;
             at = shown.find(marker, at + value.size())) {
            shown.replace(at, marker.size(), value);
        }
    }
    return shown;
}

} // namespace substitute
