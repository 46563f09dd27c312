// Method runs of the device browser: the body runs on a thread of its own with a person who
// waits for the page at every prompt, choice, value entry and delay.
#include <sstream>

#include "browser.h"
#include "browser_state.h"
#include "describe.h"
#include "edge.h"
#include "session.h"
#include "tree.h"
#include "values.h"

namespace tool {

namespace sub = substitute;

namespace {

// A value a method run changed, as the page shows it: label, the value in the variable's display
// format and its unit (a name that is no variable shows its value as it is), and whether it is a
// setting (a device variable that takes writes, not a measured value that was merely read
// again). The host lock is held.
Json changedValue(DeviceBrowser::State& s, const std::u16string& name, const host::Variant& value,
                  const std::string& language) {
    // The entry always carries the variable's name and its value as describeValue writes it;
    // label, text, unit and setting are added only when computeVariable finds a variable of that
    // name.
    Json c{
        {"variable", utf8(name)          },
        {"value",    describeValue(value)}
    };
    if (auto* v = computeVariable(*s.host, name)) {
        const Json shown = detail::variableEntry(s, *v, name, language);
        c["label"] = shown["label"];
        c["text"] = shown["text"];
        c["unit"] = shown["unit"];
        // A setting must take writes and carry neither the dynamic nor the local class, so a
        // measured value that the run merely read again is not counted as a setting.
        c["setting"] = detail::writable(*v) && !detail::hasClass(*v, detail::kDynamicClass) &&
                       !detail::hasClass(*v, detail::kLocalClass);
    }
    return c;
}

} // namespace

// Answers the host's method prompts from the page. It holds the run thread's host lock by
// reference and releases it while it waits in ask, so other calls can use the host in the
// meantime.
class WebPerson final : public sub::Operator {
  public:
    // `hostLock` must be the locked lock of the run thread, and it must outlive this object; run_
    // is the same MethodRun that the DeviceBrowser calls read and write under run.mutex.
    WebPerson(DeviceBrowser::State& s, std::unique_lock<std::mutex>& hostLock, std::string language)
        : s_(s), run_(s.run), hostLock_(hostLock), language_(std::move(language)) {}

    bool acknowledge(const std::u16string& prompt) override {
        MethodStep step;
        step.kind = "acknowledge";
        step.prompt = utf8(prompt);
        // This returns false only when the step ends without an answer, that is, when it is
        // aborted or the idle limit runs out.
        return ask(std::move(step)).has_value();
    }

    bool select(const std::u16string& prompt, const std::vector<std::u16string>& options,
                std::int32_t& choice) override {
        MethodStep step;
        step.kind = "select";
        step.prompt = utf8(prompt);
        for (const auto& o : options) {
            step.options.push_back(utf8(o));
        }
        const auto answer = ask(std::move(step));
        if (!answer) {
            choice = -1; // no choice made: an abort method asking "Reset value?" does nothing
            return false;
        }
        // answerMethod has already checked the choice: it is an integer from 0 up to one less than
        // the number of options.
        choice = answer->at("choice").get<std::int32_t>();
        return true;
    }

    bool enterValue(const std::u16string& prompt, double& value) override {
        return enter(prompt, {}, value);
    }

    bool enterVariableValue(const std::u16string& prompt, const std::u16string& variable,
                            double& value) override {
        return enter(prompt, variable, value);
    }

    void delay(std::int32_t seconds, const std::u16string& prompt) override {
        MethodStep step;
        step.kind = "delay";
        step.prompt = utf8(prompt);
        step.seconds = seconds;
        // A delay's deadline is its own length rather than the idle limit, and reaching it ends
        // the step normally instead of aborting the run.
        step.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // The result is ignored. An abort requested during a delay is left in place for the next
        // abortRequested check.
        ask(std::move(step));
    }

    void responseStatus(std::int16_t command, std::uint8_t code,
                        const std::u16string& text) override {
        note("response", "Command " + std::to_string(command) + ", response code " +
                             std::to_string(code) + ": " + utf8(text));
    }

    void sent(std::int16_t command, std::optional<std::int16_t> transaction,
              std::uint8_t code) override {
        std::string line = "Command " + std::to_string(command);
        if (transaction) {
            line += " transaction " + std::to_string(*transaction);
        }
        note("send", line + " sent, response code " + std::to_string(code));
    }

    // The Abort button takes effect at the next checked service, once.
    bool abortRequested() override {
        const std::lock_guard lock(run_.mutex);
        if (run_.abortRequested) {
            // The request stays set only while the server is closing or after a timeout, so every
            // later prompt aborts at once. Otherwise it is cleared, and the abort methods can
            // still ask the user.
            run_.abortRequested = run_.closing || run_.timedOut;
            run_.aborted = true;
            // A snapshot is taken only at the first abort, so what the abort methods change
            // afterwards can be told apart.
            noteAbort();
            return true;
        }
        return false;
    }

    // The values when the abort took effect (nothing when the run was not aborted): what the
    // abort methods changed after it is told apart from what the run had set before.
    [[nodiscard]] const std::optional<sub::Host::ValueCache>& valuesAtAbort() const {
        return atAbort_;
    }

  private:
    bool enter(const std::u16string& prompt, const std::u16string& variable, double& value) {
        MethodStep step;
        step.kind = "value";
        step.prompt = utf8(prompt);
        step.value = value;
        step.variable = variable;
        if (!variable.empty()) {
            s_.host->freshen(host::kVariableKind, variable);
            if (auto* v = dynamic_cast<sub::Variable*>(
                    s_.host->compute(host::kVariableKind, variable).get())) {
                if (auto* t = dynamic_cast<sub::VariableType*>(v->type.get())) {
                    // Each minimum is paired with the maximum of the same index. For example,
                    // minValue {0: 0, 1: 10} with maxValue {0: 100} gives [{min 0, max 100}, {min
                    // 10}]. A maximum that has no minimum is left out.
                    for (const auto& [index, bound] : t->minValue) {
                        Json r{
                            {"min", bound.number()}
                        };
                        if (const auto it = t->maxValue.find(index); it != t->maxValue.end()) {
                            r["max"] = it->second.number();
                        }
                        step.ranges.push_back(r);
                    }
                }
            }
        }
        const auto answer = ask(std::move(step));
        if (!answer) {
            return false;
        }
        // answerMethod has already checked "number" against the variable's definition, or as a
        // single value when no variable is named.
        value = answer->at("number").get<double>();
        return true;
    }

    void note(const char* kind, std::string line) {
        const std::lock_guard lock(run_.mutex);
        // Once the log holds kMaxEntries, later notes are dropped, but the run's closing "end"
        // entry is still appended.
        if (run_.log.size() < sub::MethodLog::kMaxEntries) {
            run_.log.push_back({
                {"kind", kind           },
                {"text", std::move(line)}
            });
        }
    }

    // Shows the step and waits for the page with the host free for other calls. Nothing comes
    // back when the user aborts (or the delay runs out).
    std::optional<nlohmann::json> ask(MethodStep step) {
        // A delay without a prompt leaves no log line.
        if (step.kind != "delay" || !step.prompt.empty()) {
            note("prompt", step.prompt);
        }
        const bool isDelay = step.kind == "delay";
        std::chrono::steady_clock::time_point deadline;
        {
            const std::lock_guard lock(run_.mutex);
            // startMethod never resets the step counter, so step ids keep increasing across runs.
            // An answer meant for a step of an earlier run cannot match a later step.
            step.id = ++run_.steps;
            if (!isDelay) {
                // A prompt's deadline is when the idle limit aborts the run; methodState reports
                // this as "abortsIn".
                step.deadline = std::chrono::steady_clock::now() + run_.idleLimit;
            }
            deadline = step.deadline;
            run_.step = std::move(step);
            // A stale answer left over from an earlier step must not complete this one.
            run_.answer.reset();
        }
        // The host is released while the thread waits. answerMethod's checkValue relies on this,
        // because it takes the host mutex to check an entered value.
        hostLock_.unlock();
        std::optional<nlohmann::json> answer;
        bool abortedHere = false;
        {
            std::unique_lock lock(run_.mutex);
            const auto done = [&] { return run_.answer.has_value() || run_.abortRequested; };
            // wait_until returns false only when the deadline passes without an answer or an abort
            // request. For a delay, that is the normal end of the step.
            if (!run_.changed.wait_until(lock, deadline, done) && !isDelay) {
                // Nobody answered in time: the run is aborted as if by the Abort button.
                run_.timedOut = true;
                run_.abortRequested = true;
            }
            if (run_.answer) {
                answer = std::move(run_.answer);
            } else if (run_.abortRequested && !isDelay) {
                // The abort ends this prompt; a delay leaves it for the check after it.
                run_.abortRequested = run_.closing || run_.timedOut;
                run_.aborted = true;
                abortedHere = true;
            }
            // With the step cleared, answerMethod refuses late answers with 409.
            run_.step.reset();
            run_.answer.reset();
        }
        hostLock_.lock();
        // Other calls may have changed the host's language while it was free, so this run's
        // language is set again.
        s_.host->language = utf16(language_);
        if (abortedHere) {
            // The snapshot is taken after the host lock is taken back, because it reads the host's
            // values.
            noteAbort();
        }
        return answer;
    }

    // The host lock is held.
    void noteAbort() {
        if (!atAbort_) {
            atAbort_ = s_.host->values();
        }
    }

    DeviceBrowser::State& s_;
    MethodRun& run_;
    std::unique_lock<std::mutex>& hostLock_;
    std::string language_;
    std::optional<sub::Host::ValueCache> atAbort_;
};

void DeviceBrowser::setMethodIdleLimit(std::chrono::milliseconds idleLimit) {
    const std::lock_guard lock(s_->run.mutex);
    s_->run.idleLimit = idleLimit;
}

Json DeviceBrowser::startMethod(const std::string& name, const std::string& language) {
    auto& run = s_->run;
    std::string label;
    {
        const std::lock_guard host(s_->hostMutex);
        // An unknown method is refused with 404 before a running method is refused with 409.
        if (!s_->host->item(host::kMethodKind, utf16(name))) {
            throw ApiError(404, "no method named " + quotedExcerpt(name));
        }
        label = labelOf(*s_->host, host::kMethodKind, utf16(name), language);
    }
    {
        const std::lock_guard lock(run.mutex);
        if (run.running) {
            throw ApiError(409, "a method is running (" + run.method + "): one at a time");
        }
        if (run.closing) {
            throw ApiError(503, "the server is stopping");
        }
        // The run is claimed before the previous thread is joined, so a second start that arrives
        // meanwhile gets 409.
        run.running = true;
    }
    if (run.thread.joinable()) {
        // The previous thread has already set running to false under the run mutex, so this join
        // only waits for its lambda to return.
        run.thread.join(); // the previous run has ended
    }
    {
        const std::lock_guard lock(run.mutex);
        run.ended = false;
        run.aborted = false;
        run.abortRequested = false;
        run.timedOut = false;
        run.undone = false;
        // The run number increases with every start, so a page can tell a new run from the one it
        // last saw.
        ++run.number;
        run.method = name;
        run.label = label;
        run.error.clear();
        run.log = Json::array();
        run.step.reset();
        run.answer.reset();
    }
    // The name and language are captured by value because the thread outlives this call. The host
    // lock is held for the whole run except while ask waits.
    run.thread = std::thread([this, name, language] {
        auto& s = *s_;
        std::unique_lock hostLock(s.hostMutex);
        s.host->language = utf16(language);
        WebPerson person(s, hostLock, language);
        // The previous person is restored after the run, because `person` is a local of this
        // thread.
        auto* before = s.host->script().person;
        s.host->script().person = &person;
        // This snapshot is taken before the run and is compared with the values afterwards to list
        // what changed.
        const auto values = s.host->values();
        std::string error;
        try {
            s.host->runMethod(utf16(name));
        } catch (const host::Error& e) {
            error = utf8(e.message());
        } catch (const std::exception& e) {
            error = e.what();
        }
        s.host->script().person = before;
        const auto differs = [](const sub::Host::ValueCache& from, const std::u16string& variable,
                                const host::Variant& value) {
            const auto it = from.find(variable);
            // Values are compared by their describeValue text. A variable that did not exist
            // before the run counts as changed.
            return it == from.end() || describeValue(it->second) != describeValue(value);
        };
        Json changed = Json::array();
        bool undone = false; // the abort methods changed a value after the abort
        // Only variables present after the run are checked; one the run removed is not listed.
        for (const auto& [variable, value] : s.host->values()) {
            if (differs(values, variable, value)) {
                changed.push_back(changedValue(s, variable, value, language));
            }
            const auto& atAbort = person.valuesAtAbort();
            // undone is set when any value differs from the snapshot taken when the abort took
            // effect. It stays false when the run was never aborted.
            undone = undone || (atAbort && differs(*atAbort, variable, value));
        }
        hostLock.unlock();
        const std::lock_guard lock(s.run.mutex);
        s.run.error = error;
        s.run.undone = undone;
        s.run.log.push_back({
            {"kind",    "end"  },
            {"changed", changed}
        });
        // running and ended change together under the run mutex, so methodState never sees a run
        // that is neither running nor ended.
        s.run.running = false;
        s.run.ended = true;
        s.run.step.reset();
    });
    // The state is returned at once, so it may show the run running with no step posted yet.
    return methodState();
}

Json DeviceBrowser::methodState() {
    auto& run = s_->run;
    const std::lock_guard lock(run.mutex);
    Json j{
        {"run",              run.number                                          },
        {"running",          run.running                                         },
        {"ended",            run.ended                                           },
        {"aborted",          run.aborted                                         },
        {"timedOut",         run.timedOut                                        },
        {"undone",           run.undone                                          },
        {"idleLimitSeconds", std::chrono::duration<double>(run.idleLimit).count()},
        {"method",           run.method                                          },
        {"label",            run.label                                           },
        {"log",              run.log                                             }
    };
    if (!run.error.empty()) {
        j["error"] = run.error;
    }
    if (run.step) {
        const auto& st = *run.step;
        Json step{
            {"id",     st.id    },
            {"kind",   st.kind  },
            {"prompt", st.prompt}
        };
        if (st.kind == "select") {
            step["options"] = st.options;
        } else if (st.kind == "value") {
            step["value"] = st.value;
            step["variable"] = utf8(st.variable);
            step["ranges"] = st.ranges;
        }
        // The remaining time is clamped at zero. For example, a deadline 2.5 s past shows 0 rather
        // than -2.5.
        const double remaining = std::max(
            0.0,
            std::chrono::duration<double>(st.deadline - std::chrono::steady_clock::now()).count());
        if (st.kind == "delay") {
            step["seconds"] = st.seconds;
            step["remaining"] = remaining;
        } else {
            step["abortsIn"] = remaining;
        }
        j["step"] = step;
    }
    return j;
}

Json DeviceBrowser::answerMethod(const nlohmann::json& answer) {
    auto& run = s_->run;
    // The answer must name its step by id, and the id must be an unsigned JSON number.
    if (!answer.is_object() || !answer.contains("step") || !answer["step"].is_number_unsigned()) {
        throw ApiError(400, "an answer names the step it answers (\"step\")");
    }
    const auto id = answer["step"].get<std::uint64_t>();
    std::string kind;
    std::u16string variable;
    std::size_t options = 0;
    {
        const std::lock_guard lock(run.mutex);
        // The step's fields are copied and the run mutex is released for validation, which may
        // take the host mutex. The step id is checked again at the second lock.
        if (!run.step || run.step->id != id) {
            throw ApiError(409, "the method is not waiting at that step");
        }
        kind = run.step->kind;
        variable = run.step->variable;
        options = run.step->options.size();
    }
    nlohmann::json delivered = nlohmann::json::object();
    if (kind == "select") {
        // For example, with 3 options only 0, 1 or 2 is accepted; 3 or -1 gets a 400 error.
        if (!answer.contains("choice") || !answer["choice"].is_number_integer() ||
            answer["choice"].get<std::int64_t>() < 0 ||
            answer["choice"].get<std::int64_t>() >= static_cast<std::int64_t>(options)) {
            throw ApiError(400, "choose one of the " + std::to_string(options) + " options");
        }
        delivered["choice"] = answer["choice"];
    } else if (kind == "value") {
        if (!answer.contains("value") || !answer["value"].is_string()) {
            throw ApiError(400, "a value entry is answered with the value as text (\"value\")");
        }
        const auto textValue = answer["value"].get<std::string>();
        CheckedValue checked;
        // An entry that names no variable is checked as a single value. An entry for a variable is
        // checked against that variable's definition in the host.
        if (variable.empty()) {
            checked = checkSingle(textValue);
        } else {
            // The method waits with the host free: the check may use it.
            const std::lock_guard host(s_->hostMutex);
            checked = checkValue(*s_->host, variable, textValue, ValueUse::entered);
        }
        if (!checked.value) {
            throw ApiError(400, quotedExcerpt(textValue) + " is not " + checked.rule);
        }
        delivered["number"] = checked.value->number();
    } else if (kind == "delay") {
        throw ApiError(409, "a delay ends by itself (or with Abort)");
    }
    {
        const std::lock_guard lock(run.mutex);
        // The run may have moved on or been aborted while the value was checked, so a late answer
        // is refused here as well.
        if (!run.step || run.step->id != id) {
            throw ApiError(409, "the method is not waiting at that step");
        }
        // If two answers arrive for the same step before the run thread wakes, the later one
        // replaces the earlier.
        run.answer = delivered;
    }
    run.changed.notify_all();
    return {
        {"accepted", true}
    };
}

Json DeviceBrowser::abortMethod() {
    auto& run = s_->run;
    {
        const std::lock_guard lock(run.mutex);
        if (!run.running) {
            throw ApiError(409, "no method is running");
        }
        // The request takes effect at the run's next prompt or abortRequested check, not at once.
        run.abortRequested = true;
    }
    run.changed.notify_all();
    return {
        {"abortRequested", true}
    };
}

} // namespace tool
