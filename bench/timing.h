// Paired timing: a case times its own work and its reference in the same iteration, one after
// the other, so that the ratio holds while the machine's speed drifts. Times are processor
// times, reported to the benchmark library as manual times.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <string>

namespace bench {

// The processor time of the calling thread: on a machine shared with other work, the time a
// case waits for a processor does not count.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F> double seconds(F&& f) {
    const double start = threadSeconds();
    f();
    return threadSeconds() - start;
}

// Wall-clock time, for work that runs on more than one thread (a client and its server).
template <class F> double wallSeconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sums of the work's and the reference's times over a case's iterations; reports the work's
// time as the case's time and the ratio as a counter.
class Paired {
  public:
    template <class Work, class Reference>
    void iteration(benchmark::State& state, Work&& work, Reference&& reference) {
        const double ref = seconds(reference);
        add(state, seconds(work), ref);
    }
    // One iteration timed by the case itself.
    void add(benchmark::State& state, double work, double reference) {
        reference_ += reference;
        work_ += work;
        state.SetIterationTime(work);
    }
    void report(benchmark::State& state, const std::string& counter = "ratio") const {
        state.counters[counter] = reference_ > 0 ? work_ / reference_ : 0.0;
        state.counters["reference_s"] =
            benchmark::Counter(reference_, benchmark::Counter::kAvgIterations);
    }

    [[nodiscard]] double work() const { return work_; }
    [[nodiscard]] double reference() const { return reference_; }

  private:
    double reference_ = 0;
    double work_ = 0;
};

} // namespace bench
