// The trend of the device browser: PV, current and percent of range sampled ten times a
// second on a thread of its own while the server runs.
#include "browser.h"

#include "browser_state.h"
#include "dataset_json.h"
#include "describe.h"
#include "session.h"
#include "substitute/dataset.h"
#include "substitute/live_link.h"
#include "substitute/method_context.h"
#include "values.h"

namespace tool {

namespace sub = substitute;
using namespace detail;

// Returns the samples from sequence number `since` on, and starts the sampler on the first call
// made while a device is attached. Example: with first = 100 and 50 samples held, since = 120
// gives from = 120, indices 20 to 49 and next = 150. A client passes that `next` back as its next
// `since`.
Json DeviceBrowser::trend(std::uint64_t since) {
    auto& t = s_->trend;
    // The host lock is held only while the link is used and the values are read. It is released
    // before the trend lock is taken, so the two locks never nest here. No write or method run can
    // fall between the sends and the reads.
    if (!live()) {
        return {
            {"live", false}
        };
    }
    {
        const std::lock_guard lock(t.mutex);
        // The flag is set under the trend lock, so concurrent first calls start one thread only.
        // It is never cleared, so the sampler is never restarted.
        if (!t.started) {
            t.started = true;
            // The thread runs until `stopping` is set; the destructor sets it and joins this
            // thread.
            t.thread = std::thread([this] {
                auto& s = *s_;
                auto next = std::chrono::steady_clock::now();
                while (!s.stopping) {
                    // The deadline advances from the previous one, not from now, so the 100 ms
                    // steps do not drift by the time each sample takes.
                    next += std::chrono::milliseconds(100);
                    std::optional<TrendSample> sample;
                    std::string error;
                    {
                        const std::lock_guard host(s.hostMutex);
                        try {
                            s.host->link()->send(3);
                            s.host->link()->send(2);
                            // The sample time is in seconds since the state was created.
                            sample = TrendSample{std::chrono::duration<double>(
                                                     std::chrono::steady_clock::now() - s.start)
                                                     .count(),
                                                 s.host->value(u"measured_parameter").number(),
                                                 s.host->value(u"output_current").number(),
                                                 s.host->value(u"percent_range").number()};
                        } catch (const std::runtime_error& e) {
                            // A failed round appends no sample. It keeps its message for the page.
                            error = e.what();
                        }
                    }
                    {
                        const std::lock_guard samples(s.trend.mutex);
                        // This is assigned every round, so a successful round clears the error an
                        // earlier failure left.
                        s.trend.error = error;
                        if (sample) {
                            s.trend.samples.push_back(*sample);
                            // Dropping the oldest sample advances `first`, so a sample's sequence
                            // number never changes: sample n is always at samples[n - first].
                            if (s.trend.samples.size() > Trend::kCapacity) {
                                s.trend.samples.pop_front();
                                ++s.trend.first;
                            }
                        }
                    }
                    const auto now = std::chrono::steady_clock::now();
                    // After a late round the schedule restarts at now, so missed rounds are
                    // skipped rather than caught up in a burst.
                    if (next < now) {
                        next = now; // a slow link samples as fast as it can, no faster
                    }
                    // The sleep is sliced into at most 20 ms, so `stopping` ends the thread within
                    // about one slice.
                    while (!s.stopping && std::chrono::steady_clock::now() < next) {
                        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(
                            next - std::chrono::steady_clock::now(),
                            std::chrono::milliseconds(20)));
                    }
                }
            });
        }
    }
    Json unit;
    {
        const std::lock_guard host(s_->hostMutex);
        // The unit is computed afresh on each call, under the host lock, not the trend lock.
        computeVariable(*s_->host, u"lin_units");
        unit = utf8(sub::formatValue(*s_->host, u"lin_units"));
    }
    const std::lock_guard lock(t.mutex);
    // A `since` older than the oldest kept sample is raised to `first`. A `since` past the end
    // gives empty arrays.
    const std::uint64_t from = std::max(since, t.first);
    Json time = Json::array();
    Json pv = Json::array();
    Json current = Json::array();
    Json percent = Json::array();
    for (std::uint64_t i = from - t.first; i < t.samples.size(); ++i) {
        const auto& sample = t.samples[i];
        time.push_back(sample.time);
        pv.push_back(sample.pv);
        current.push_back(sample.current);
        percent.push_back(sample.percent);
    }
    Json j{
        {"live",    true                      },
        {"from",    from                      },
        {"next",    t.first + t.samples.size()},
        {"unit",    unit                      },
        {"time",    time                      },
        {"pv",      pv                        },
        {"current", current                   },
        {"percent", percent                   }
    };
    if (!t.error.empty()) {
        j["error"] = t.error;
    }
    return j;
}

DeviceBrowser::~DeviceBrowser() {
    // The run flags are set under the run lock so a waiting run sees them when woken. The run
    // thread is joined before the trend thread.
    s_->stopping = true;
    {
        const std::lock_guard lock(s_->run.mutex);
        s_->run.closing = true;
        s_->run.abortRequested = true;
    }
    s_->run.changed.notify_all();
    if (s_->run.thread.joinable()) {
        s_->run.thread.join();
    }
    if (s_->trend.thread.joinable()) {
        s_->trend.thread.join();
    }
}

} // namespace tool
