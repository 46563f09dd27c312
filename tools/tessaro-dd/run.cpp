/*
 * Runs a method body from the command line against the substitute host, with a Terminal operator
 * that takes answers first from --answer values, then from standard input or a person at a
 * terminal. runMethod opens the host and loads the --response codes into its script. It then
 * installs a Terminal as the script's person and, when a device and trail are present, opens a
 * "started" change record that ends as "complete" or "failed". Last it prints either the journal
 * or the variables whose shown value changed. scriptedPerson builds the same Terminal with hidden
 * output and no standard input. A SIGINT handler sets one shared flag that every prompt, delay and
 * abortRequested call reads.
 */
#include "run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <iostream>
#include <thread>

#include "describe.h"
#include "edge.h"
#include "trail.h"
#include "values.h"

namespace tool {

namespace {

// Written only by the SIGINT handler; each Terminal prompt, wait and abort check reads it, so
// Ctrl-C ends the method at its next step.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int /*signal*/) {
    interrupted = true;
}

// A stream that shows nothing (the journal verb prints only the journal).
class NullBuffer final : public std::streambuf {
  protected:
    // Returning c rather than EOF reports each character as written, so the hidden stream never
    // goes into a failed state while it discards everything.
    int overflow(int c) override { return c; }
};

// The person at the host. Answers come from --answer first, then, when `readInput`, from
// standard input, one line each; typing "abort" (or Ctrl-C) asks the method to stop. When no
// answer is left every prompt and every delay aborts, so that a method that loops until the
// user aborts ends on its own. At a terminal the user is asked instead.
class Terminal final : public substitute::Operator {
  public:
    // terminal_ is true only when standard input is to be read and is a tty; piped input is read
    // line by line instead of asking.
    Terminal(substitute::Host& host, std::deque<std::string> answers, bool noWait,
             std::ostream& out, bool readInput)
        : host_(host), answers_(std::move(answers)), noWait_(noWait), out_(out),
          readInput_(readInput), terminal_(readInput && isatty(STDIN_FILENO) != 0) {}

    bool acknowledge(const std::u16string& prompt) override {
        out_ << "\n" << toDisplay(prompt) << "\n[Enter to continue]\n";
        // Answers still queued, or piped lines still waiting, confirm the prompt without being
        // consumed, so they stay for the select and value prompts.
        if (!answers_.empty() || (!terminal_ && moreInput())) {
            return !interrupted; // confirmed without using up an answer
        }
        // Not a terminal and nothing left to read: the prompt aborts.
        if (!terminal_) {
            return noMoreAnswers();
        }
        std::string line;
        // At a terminal Enter confirms; end of input, "abort" or Ctrl-C returns false.
        return std::getline(std::cin, line) && line != "abort" && !interrupted;
    }

    bool select(const std::u16string& prompt, const std::vector<std::u16string>& options,
                std::int32_t& choice) override {
        out_ << "\n" << toDisplay(prompt) << "\n";
        for (std::size_t i = 0; i < options.size(); ++i) {
            out_ << "  " << i << ") " << toDisplay(options[i]) << "\n";
        }
        for (;;) {
            std::string line;
            if (!next("choice", line) || line == "abort") {
                choice = -1; // no choice made: an abort method asking "Reset value?" does nothing
                return false;
            }
            // With 3 options, "2" picks index 2, while "3", "-1" or "x" is refused and the loop
            // takes the next answer, ending with false once none is left.
            const auto n = parseInteger(line);
            if (n && *n >= 0 && static_cast<std::size_t>(*n) < options.size()) {
                choice = static_cast<std::int32_t>(*n);
                return true;
            }
            out_ << "  (refused: choose 0 to " << options.size() - 1 << ", or type abort)\n";
        }
    }

    bool enterValue(const std::u16string& prompt, double& value) override {
        // Any single number passes checkSingle; enterVariableValue instead checks the text against
        // that variable's own rules.
        return enter(prompt, value, [](std::string_view text) { return checkSingle(text); });
    }

    bool enterVariableValue(const std::u16string& prompt, const std::u16string& variable,
                            double& value) override {
        return enter(prompt, value, [&](std::string_view text) {
            return checkValue(host_, variable, text, ValueUse::entered);
        });
    }

    void delay(std::int32_t seconds, const std::u16string& prompt) override {
        out_ << "\n" << toDisplay(prompt) << "\n  (waiting " << seconds << " s)\n";
        // With no answer left, the delay marks the run as aborting, so abortRequested stops a
        // method that loops until the user aborts. noMoreAnswers always returns false, so
        // aborting_ becomes true.
        if (answers_.empty() && !terminal_ && !moreInput()) {
            aborting_ = !noMoreAnswers();
            return;
        }
        // Sleeps in 100 ms steps so Ctrl-C cuts the wait short: 5 s is up to 50 steps. --no-wait
        // skips the sleeping altogether.
        for (int i = 0; !noWait_ && i < seconds * 10 && !interrupted; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void responseStatus(std::int16_t command, std::uint8_t code,
                        const std::u16string& text) override {
        out_ << "  command " << command << " response " << int(code) << ": " << toDisplay(text)
             << "\n";
    }

    void sent(std::int16_t command, std::optional<std::int16_t> transaction,
              std::uint8_t code) override {
        out_ << "  -> command " << command;
        if (transaction) {
            out_ << " transaction " << *transaction;
        }
        out_ << ", response code " << int(code) << "\n";
    }

    bool abortRequested() override { return interrupted || aborting_; }

  private:
    // A value typed until one passes `check`; Enter alone keeps the value.
    template <class Check> bool enter(const std::u16string& prompt, double& value, Check check) {
        out_ << "\n" << toDisplay(prompt) << "\n  current value: " << value << "\n";
        for (;;) {
            std::string line;
            if (!next("value", line) || line == "abort") {
                return false;
            }
            // An empty line keeps the value shown as current and counts as an answer.
            if (line.empty()) {
                return true;
            }
            // A refused text prints the check's rule and asks again, which uses up the next queued
            // answer.
            const CheckedValue checked = check(line);
            if (checked.value) {
                value = checked.value->number();
                return true;
            }
            out_ << "  (refused: expected " << checked.rule
                 << "; Enter keeps the value, abort stops)\n";
        }
    }

    // The order is a pending Ctrl-C, then the queued answers (echoed so the output shows what was
    // used), then standard input only when readInput_ is set.
    bool next(const char* what, std::string& line) {
        if (interrupted) {
            return false;
        }
        if (!answers_.empty()) {
            line = answers_.front();
            answers_.pop_front();
            out_ << "  " << what << ": " << line << "\n";
            return true;
        }
        if (!readInput_) {
            return noMoreAnswers();
        }
        out_ << "  " << what << "> " << std::flush;
        if (!std::getline(std::cin, line)) {
            return noMoreAnswers();
        }
        // Text that is not UTF-8 is thrown away and the same question is asked again.
        if (!isUtf8(line)) {
            line.clear(); // refused like any other bad answer: asked again
            out_ << "  (refused: the answer is not UTF-8 text)\n";
            return next(what, line);
        }
        return !interrupted;
    }

    // Whether standard input still holds a line (it is not a terminal and not at its end).
    bool moreInput() const {
        // Called only when not at a terminal, since peek would otherwise wait for the user to
        // type.
        return readInput_ && std::cin.peek() != std::char_traits<char>::eof();
    }

    // Always false, so callers can return it directly as "no answer".
    bool noMoreAnswers() {
        out_ << "\n  (no more answers: aborting)\n";
        return false;
    }

    substitute::Host& host_;
    std::deque<std::string> answers_;
    bool noWait_;
    std::ostream& out_;
    bool readInput_;
    bool terminal_;
    bool aborting_ = false;
};

} // namespace

void applyResponses(substitute::Host& host, const std::vector<std::string>& responses) {
    for (const auto& response : responses) {
        // Splits at the first '=': "10=64" sets the response code of command 10 to 64, while "10",
        // "10=" or "10=300" throws. A later option for the same command overwrites an earlier one.
        const auto eq = response.find('=');
        const auto command =
            eq == std::string::npos ? std::nullopt : parseInteger(response.substr(0, eq));
        const auto code =
            eq == std::string::npos ? std::nullopt : parseInteger(response.substr(eq + 1));
        if (!command || !code || *command < 0 || *command > 255 || *code < 0 || *code > 255) {
            throw UsageError("malformed --response \"" + response +
                             "\" (expected CMD=CODE, two whole numbers from 0 to 255)");
        }
        host.script().responseCodes[static_cast<std::int16_t>(*command)] =
            static_cast<std::uint8_t>(*code);
    }
}

std::unique_ptr<substitute::Operator> scriptedPerson(substitute::Host& host,
                                                     const std::vector<std::string>& answers) {
    // Static because the Terminal keeps a reference to its stream, which must outlive every person
    // made here.
    static NullBuffer nothing;
    static std::ostream hidden(&nothing);
    // noWait true and readInput false: delays never sleep and only the given answers are used.
    return std::make_unique<Terminal>(host, std::deque<std::string>(answers.begin(), answers.end()),
                                      true, hidden, false);
}

int runMethod(const Options& options, const RunOptions& run, const std::string& method) {
    auto host = openHost(options);
    const std::u16string name = utf16(method);
    // An unknown method is refused before any response code is applied or any record is made.
    if (!host->item(host::kMethodKind, name)) {
        throw UsageError("no method named \"" + method + "\"");
    }
    applyResponses(*host, run.responses);
    // In journal mode the prompts go to stderr, so stdout carries only the journal text.
    Terminal person(*host, {run.answers.begin(), run.answers.end()}, run.noWait,
                    run.journal ? std::cerr : std::cout, true);
    // The host keeps a pointer to this local person, which lives until runMethod returns.
    host->script().person = &person;
    host->script().abortAtCheckedService = run.abortAt;
    // Snapshot of every value, compared after the run to find what the method changed.
    const auto before = host->values();
    // A run against a device is a change to it: recorded before it starts, finished with the
    // commands it sent and the variables it changed.
    std::optional<std::int64_t> change;
    // Recorded only when a device link exists and the trail is not switched off.
    if (host->link() != nullptr && options.trail != nullptr && !options.trail->off()) {
        try {
            records::Change c;
            c.user = Trail::user();
            c.device = *options.trail->seen(*host->link(), options.deviceUrl);
            c.kind = "method";
            c.variable = method;
            c.status = "started";
            c.detail =
                nlohmann::json{
                    {"answers", run.answers}
            }
                    .dump();
            // begin returns the id used later by finish. If recording fails, the method is never
            // run.
            change = options.trail->records().begin(c);
        } catch (const records::RecordsError& e) {
            throw std::runtime_error("the method run cannot be recorded, so it was not started: " +
                                     std::string(e.what()) +
                                     " (--no-records runs it without records)");
        }
    }

    std::signal(SIGINT, onInterrupt);
    if (run.journal) {
        // Values are computed before recording starts, so that computing is not part of the
        // journal.
        host->computeAll();
        host->recorder().startRecording();
    }
    try {
        host->runMethod(name);
    } catch (const std::exception& e) {
        // A method that throws still finishes its record as "failed" with the error text, then the
        // exception goes on to the caller.
        if (change) {
            options.trail->records().finish(*change, "failed", std::nullopt, std::nullopt,
                                            e.what());
        }
        throw;
    }
    std::signal(SIGINT, SIG_DFL);
    if (change) {
        // Each command the method sent, with the response code it got.
        nlohmann::json sends = nlohmann::json::array();
        for (const auto& send : host->methodLog().sends) {
            sends.push_back({
                {"command",  send.command},
                {"response", send.code   }
            });
        }
        nlohmann::json changed = nlohmann::json::object();
        for (const auto& [variable, value] : host->values()) {
            const auto it = before.find(variable);
            // Same rule as the printed list below: a variable that is new, or whose described
            // value differs, counts as changed.
            if (it == before.end() || describeValue(it->second) != describeValue(value)) {
                changed[toDisplay(variable)] = describeValue(value);
            }
        }
        options.trail->records().finish(
            *change, "complete", std::nullopt, std::nullopt,
            nlohmann::json{
                {"answers", run.answers},
                {"sends",   sends      },
                {"changed", changed    }
        }
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }

    if (run.journal) {
        // The journal replaces the usual summary, so nothing else goes to stdout.
        std::cout << host->recorder().journalText();
        return 0;
    }
    std::cout << "\nmethod " << method << " ended";
    if (host->methodLog().checkedServices > 0) {
        std::cout << " after " << host->methodLog().checkedServices << " checked services";
    }
    std::cout << "\n";
    bool changed = false;
    for (const auto& [variable, value] : host->values()) {
        const auto it = before.find(variable);
        // Compared as shown: the same number held in another variant type is no change.
        if (it == before.end() || describeValue(it->second) != describeValue(value)) {
            if (!changed) {
                std::cout << "variables changed:\n";
                changed = true;
            }
            std::cout << "  " << toDisplay(variable) << " = "
                      << describeValue(value).dump(-1, ' ', false, kReplaceInvalid) << "\n";
        }
    }
    if (!changed) {
        std::cout << "no variable changed\n";
    }
    return 0;
}

} // namespace tool
