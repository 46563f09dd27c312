// The fault sweep shared by the native tests: an entry point is run once cleanly, then once per
// host call position with that call failing, in two modes — the call throws a host error, or
// (when it returns an object) it gives Nothing. Each faulted run must fail the member with
// exactly the injected error (a Nothing: with some host error, or complete where the member
// goes on); afterwards a clean run gives the same journal as before the faults and leaves as
// many host objects alive as the first clean run did.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "substitute/host.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace fault_sweep {

enum class Mode { HostError, Nothing };
inline constexpr Mode kBothModes[] = {Mode::HostError, Mode::Nothing};

inline const char* nameOf(Mode mode) {
    return mode == Mode::HostError ? "host error" : "Nothing";
}

// Every position in the sanitizer build (its test preset sets TESSARO_EXHAUSTIVE_SWEEP=1);
// elsewhere a sample: the first and last three positions and a few spread between.
inline bool exhaustive() {
    const char* value = std::getenv("TESSARO_EXHAUSTIVE_SWEEP");
    return value != nullptr && std::string_view(value) == "1";
}

inline std::vector<std::uint64_t> positions(std::uint64_t calls) {
    constexpr std::uint64_t kEnds = 3;
    constexpr std::uint64_t kSpread = 4;
    std::vector<std::uint64_t> out;
    const std::uint64_t step = std::max<std::uint64_t>(1, calls / (kSpread + 1));
    for (std::uint64_t n = 1; n <= calls; ++n) {
        const bool nearEnd = n <= kEnds || n + kEnds > calls;
        if (exhaustive() || nearEnd || n % step == 0) {
            out.push_back(n);
        }
    }
    return out;
}

// One entry point under test.
struct Subject {
    std::string label;
    // Puts a host into the state the member starts from and returns it; may make a new host.
    std::function<substitute::Host&()> prepare;
    // Calls the member once.
    std::function<void(substitute::Host&)> call;
};

struct Totals {
    std::uint64_t subjects = 0;
    std::uint64_t runs = 0;      // faulted runs
    std::uint64_t completed = 0; // faulted runs in which the member went on (Nothing only)
    std::uint64_t calls = 0;     // host calls of the clean runs
    Totals& operator+=(const Totals& o) {
        subjects += o.subjects;
        calls += o.calls;
        runs += o.runs;
        completed += o.completed;
        return *this;
    }
};

// Under ASan with detect_stack_use_after_return, a member failed by an exception leaves the
// fake frames of the functions it unwound marked in use; ASan frees them only at its next
// fake-frame allocation after a throw, and only those below that point, which lies deep inside
// the unwinding. Across thousands of faulted runs the fake stack fills and every call searches
// it slot by slot (the sweep ran five times slower). So each faulted run is called a page below
// the sweep's frame, and afterwards a fake frame is allocated from the sweep's own level with
// ASan told that the stack was unwound: that allocation frees everything the run left.
#if defined(__SANITIZE_ADDRESS__)
[[gnu::noinline]] inline void allocateFakeFrame() {
    char local[16] = {};
    asm volatile("" : : "r"(local) : "memory"); // taken by address: ASan gives it a fake frame
}
#endif

[[gnu::noinline]] inline void callBelow(const Subject& subject, substitute::Host& host) {
#if defined(__SANITIZE_ADDRESS__)
    auto* gap = static_cast<volatile char*>(__builtin_alloca(4096));
    gap[0] = 0;
#endif
    subject.call(host);
}

inline void releaseUnwoundFrames() {
#if defined(__SANITIZE_ADDRESS__)
    __asan_handle_no_return();
    allocateFakeFrame();
#endif
}

inline std::vector<std::string> cleanRun(const Subject& subject, std::uint64_t* calls,
                                         std::int64_t* live) {
    substitute::Host& host = subject.prepare();
    host.recorder().failAt(0);
    host.recorder().startRecording();
    try {
        subject.call(host);
    } catch (const host::Error& e) {
        ADD_FAILURE() << subject.label << ": the clean run failed: " << e.what();
    }
    host.recorder().stopRecording();
    if (calls != nullptr) {
        *calls = host.recorder().counted();
    }
    *live = substitute::liveObjects();
    return host.recorder().journal();
}

inline Totals sweep(const Subject& subject,
                    std::initializer_list<Mode> modes = {Mode::HostError, Mode::Nothing}) {
    Totals totals{1, 0, 0};
    std::uint64_t calls = 0;
    std::int64_t liveBefore = 0;
    const auto before = cleanRun(subject, &calls, &liveBefore);
    totals.calls = calls;
    for (const Mode mode : modes) {
        for (const std::uint64_t n : positions(calls)) {
            substitute::Host& host = subject.prepare();
            const std::string where = subject.label + ", call " + std::to_string(n) + " of " +
                                      std::to_string(calls) + " gives " + nameOf(mode);
            mode == Mode::HostError ? host.recorder().failAt(n) : host.recorder().nothingAt(n);
            ++totals.runs;
            try {
                callBelow(subject, host);
                if (mode == Mode::HostError) {
                    ADD_FAILURE() << where << ": the member went on";
                }
                ++totals.completed;
            } catch (const host::Error& e) {
                if (mode == Mode::HostError) {
                    EXPECT_EQ(e.code(), host::kFail) << where;
                    EXPECT_EQ(e.message(),
                              u"Injected failure of host call " + host::fromUtf8(std::to_string(n)))
                        << where;
                }
            }
            host.recorder().failAt(0);
            releaseUnwoundFrames();
        }
    }
    std::int64_t liveAfter = 0;
    const auto after = cleanRun(subject, nullptr, &liveAfter);
    EXPECT_EQ(after, before) << subject.label << ": a clean run after the faults differs";
    EXPECT_EQ(liveAfter, liveBefore) << subject.label << ": host objects left behind";
    return totals;
}

} // namespace fault_sweep
