// The device browser's inner state, shared by its parts (pages, method runs, trend).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "browser.h"
#include "tree.h"

namespace tool {

// The step a running method waits at: a prompt, a choice, a value entry or a delay.
struct MethodStep {
    std::uint64_t id = 0;
    std::string kind; // acknowledge, select, value, delay
    std::string prompt;
    std::vector<std::string> options;
    double value = 0;
    std::u16string variable; // the device variable a value entry is for ("" = a local value)
    Json ranges = Json::array();
    int seconds = 0;
    // A delay's end; for the other steps, when the run is aborted if nobody answers.
    std::chrono::steady_clock::time_point deadline;
};

// The person in front of the page during a method run. Every wait gives the host free for the
// other calls; an answer or the Abort button ends it.
class WebPerson;

struct MethodRun {
    std::mutex mutex; // guards everything below; never held while waiting for the host
    std::condition_variable changed;
    bool running = false;
    bool ended = false;
    bool aborted = false;
    bool abortRequested = false;
    bool closing = false;
    // Nobody answered a step within the idle limit: the run was aborted, and every later step
    // of it (its abort methods' included) ends at once, as it does when the server stops.
    bool timedOut = false;
    std::chrono::milliseconds idleLimit = std::chrono::minutes(10);
    bool undone = false; // the abort methods changed values after the abort
    std::string method;
    std::string label;
    std::string error;
    std::uint64_t steps = 0;
    std::uint64_t number = 0; // of the run, counted from 1 since the start of the server
    std::optional<MethodStep> step;
    std::optional<nlohmann::json> answer;
    Json log = Json::array();
    std::thread thread;
};

struct TrendSample {
    double time;
    double pv;
    double current;
    double percent;
};

struct Trend {
    static constexpr std::size_t kCapacity = 36000; // an hour at 10 samples a second
    std::mutex mutex;                               // guards the samples
    std::deque<TrendSample> samples;
    std::uint64_t first = 0; // sequence number of samples.front()
    std::string error;
    std::thread thread;
    bool started = false;
};

struct DeviceBrowser::State {
    std::mutex hostMutex; // one call at a time uses the host
    std::unique_ptr<substitute::Host> host;
    std::string source;
    Trail* trail = nullptr; // the device records; null: none
    std::optional<std::int64_t> deviceRecord;
    // variable -> the variable that holds its unit (from the unit relations)
    std::map<std::u16string, std::u16string> unitOf;
    Json connectNotes = Json::array(); // what could not be read at connect
    MethodRun run;
    Trend trend;
    std::atomic<bool> stopping{false};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    [[nodiscard]] bool live() const { return host->link() != nullptr; }
    // Runs a variable's action methods (pre-edit, post-edit, post-read, post-write) without
    // a person in front: prompts are confirmed, choices and entries abort the action, and
    // response texts are collected. The host lock is held.
    void runActions(const host::Ref<host::ItemList>& list, Json& messages);
};

// The helpers the parts of the device browser share.
namespace detail {

using State = DeviceBrowser::State;

inline constexpr std::int32_t kDynamicClass = 9;
inline constexpr std::int32_t kLocalClass = 12;

template <class T, class U> T* as(const host::Ref<U>& obj) {
    return dynamic_cast<T*>(obj.get());
}
bool hasClass(const substitute::Variable& v, std::int32_t code);
// The same; an unknown name is refused with 404.
substitute::Variable* variableOrThrow(substitute::Host& host, const std::string& name);
// Whether the device (or the host) takes writes of the variable.
bool writable(const substitute::Variable& v);
// A HART date: a real day of the calendar, its year 1900 plus one byte.
bool isCalendarDate(const std::string& textValue);
// One variable as a page shows it; the variable has just been computed.
Json variableEntry(State& s, substitute::Variable& v, const std::u16string& name,
                   const std::string& language);
// Reads variables from the device, each command without an index once, and runs their
// post-read actions. Failures are noted per variable in `errors`.
void readFromDevice(State& s, const std::vector<std::u16string>& names, Json& errors,
                    Json& messages);

} // namespace detail

} // namespace tool
