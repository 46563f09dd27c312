#include "run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <iostream>
#include <thread>

#include "describe.h"

namespace tool {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int /*signal*/) {
    interrupted = true;
}

// The person at the terminal: answers come from --answer first, then from standard input.
// Typing "abort" (or Ctrl-C) asks the method to stop.
class Terminal final : public substitute::Operator {
  public:
    Terminal(std::deque<std::string> answers, bool noWait)
        : answers_(std::move(answers)), noWait_(noWait) {}

    bool acknowledge(const std::u16string& prompt) override {
        std::cout << "\n" << utf8(prompt) << "\n[Enter to continue]\n";
        if (!answers_.empty() || !isatty(STDIN_FILENO)) {
            return !interrupted;
        }
        std::string line;
        return std::getline(std::cin, line) && line != "abort" && !interrupted;
    }

    bool select(const std::u16string& prompt, const std::vector<std::u16string>& options,
                std::int32_t& choice) override {
        std::cout << "\n" << utf8(prompt) << "\n";
        for (std::size_t i = 0; i < options.size(); ++i) {
            std::cout << "  " << i << ") " << utf8(options[i]) << "\n";
        }
        for (;;) {
            std::string line;
            if (!next("choice", line) || line == "abort") {
                return false;
            }
            try {
                const int n = std::stoi(line);
                if (n >= 0 && static_cast<std::size_t>(n) < options.size()) {
                    choice = n;
                    return true;
                }
            } catch (const std::exception&) {
            }
            std::cout << "  (choose 0 to " << options.size() - 1 << ", or type abort)\n";
        }
    }

    bool enterValue(const std::u16string& prompt, double& value) override {
        std::cout << "\n" << utf8(prompt) << "\n  current value: " << value << "\n";
        for (;;) {
            std::string line;
            if (!next("value", line) || line == "abort") {
                return false;
            }
            if (line.empty()) {
                return true;
            }
            try {
                value = std::stod(line);
                return true;
            } catch (const std::exception&) {
                std::cout << "  (type a number, Enter to keep the value, or abort)\n";
            }
        }
    }

    void delay(std::int32_t seconds, const std::u16string& prompt) override {
        std::cout << "\n" << utf8(prompt) << "\n  (waiting " << seconds << " s)\n";
        for (int i = 0; !noWait_ && i < seconds * 10 && !interrupted; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void responseStatus(std::int16_t command, std::uint8_t code,
                        const std::u16string& text) override {
        std::cout << "  command " << command << " response " << int(code) << ": " << utf8(text)
                  << "\n";
    }

    void sent(std::int16_t command, std::optional<std::int16_t> transaction,
              std::uint8_t code) override {
        std::cout << "  -> command " << command;
        if (transaction) {
            std::cout << " transaction " << *transaction;
        }
        std::cout << ", response code " << int(code) << "\n";
    }

    bool abortRequested() override { return interrupted; }

  private:
    bool next(const char* what, std::string& line) {
        if (interrupted) {
            return false;
        }
        if (!answers_.empty()) {
            line = answers_.front();
            answers_.pop_front();
            std::cout << "  " << what << ": " << line << "\n";
            return true;
        }
        std::cout << "  " << what << "> " << std::flush;
        if (!std::getline(std::cin, line)) {
            std::cout << "\n  (no more answers: aborting)\n";
            return false;
        }
        return !interrupted;
    }

    std::deque<std::string> answers_;
    bool noWait_;
};

} // namespace

int runMethod(const Options& options, const RunOptions& run, const std::string& method) {
    auto host = openHost(options);
    const std::u16string name = utf16(method);
    if (!host->item(host::kMethodKind, name)) {
        throw UsageError("no method named \"" + method + "\"");
    }
    for (const auto& response : run.responses) {
        const auto eq = response.find('=');
        try {
            if (eq == std::string::npos) {
                throw std::invalid_argument("no =");
            }
            const int command = std::stoi(response.substr(0, eq));
            const int code = std::stoi(response.substr(eq + 1));
            if (command < 0 || command > 255 || code < 0 || code > 255) {
                throw std::out_of_range("range");
            }
            host->script().responseCodes[static_cast<std::int16_t>(command)] =
                static_cast<std::uint8_t>(code);
        } catch (const std::logic_error&) {
            throw UsageError("malformed --response \"" + response + "\" (expected CMD=CODE)");
        }
    }
    Terminal person({run.answers.begin(), run.answers.end()}, run.noWait);
    host->script().person = &person;
    host->script().abortAtCheckedService = run.abortAt;
    const auto before = host->values();

    std::signal(SIGINT, onInterrupt);
    if (run.journal) {
        host->computeAll();
        host->recorder().startRecording();
    }
    host->runMethod(name);
    std::signal(SIGINT, SIG_DFL);

    if (run.journal) {
        for (const auto& line : host->recorder().journal()) {
            std::cout << line << "\n";
        }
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
            std::cout << "  " << utf8(variable) << " = " << describeValue(value).dump() << "\n";
        }
    }
    if (!changed) {
        std::cout << "no variable changed\n";
    }
    return 0;
}

} // namespace tool
