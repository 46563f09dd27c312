// The data-model walk on four hosts against the floor (the same host calls replayed with no
// component logic), and single Compute calls per kind for the first, the last and an unknown
// name.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string_view>

#include "bench/allocations.h"
#include "bench/cases.h"
#include "bench/null_host.h"
#include "bench/timing.h"
#include "bench/walk.h"
#include "substitute/host.h"

namespace bench {

namespace {

HostObjects objectsOf(const NullLibrary& library) {
    return {library.kernel(), library.componentModel(), library.list(), library.list()};
}

std::vector<Item> itemsOf(const NullLibrary& library) {
    std::vector<Item> items = registeredItems();
    for (Item& item : items) {
        item.obj = library.item(item.kind);
    }
    return items;
}

// The host calls of one walk on the null host with shared objects, recorded once.
struct Floor {
    NullLibrary library{NullLibrary::Objects::Shared};
    component::DataModel model{library};
    Trace trace;
    Floor() {
        const HostObjects host = objectsOf(library);
        std::vector<Item> items = itemsOf(library);
        setTracing(&trace);
        initAll(model, host);
        computeAll(model, host, items);
        setTracing(nullptr);
    }
};

const Floor& floorTrace() {
    static const auto* const floor = new Floor;
    return *floor;
}

void reportCalls(benchmark::State& state, int memberCalls, long allocations) {
    state.counters["member_calls"] = memberCalls;
    state.counters["host_calls"] = static_cast<double>(floorTrace().trace.size());
    state.counters["allocs_per_walk"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void floorCase(benchmark::State& state) {
    const Trace& trace = floorTrace().trace;
    const long before = allocations();
    for (auto _ : state) {
        state.SetIterationTime(seconds([&] { trace.replay(); }));
    }
    reportCalls(state, 0, allocations() - before);
}

void nullHostCase(benchmark::State& state, NullLibrary::Objects objects) {
    const Trace& trace = floorTrace().trace;
    NullLibrary library(objects);
    component::DataModel model(library);
    const HostObjects host = objectsOf(library);
    std::vector<Item> items = itemsOf(library);
    Paired paired;
    int calls = 0;
    long allocated = 0;
    for (auto _ : state) {
        paired.iteration(
            state,
            [&] {
                const long before = allocations();
                calls = initAll(model, host) + computeAll(model, host, items);
                allocated += allocations() - before;
            },
            [&] { trace.replay(); });
    }
    paired.report(state, "x_floor");
    reportCalls(state, calls, allocated);
}

// One walk on a new substitute host (Init registers each item once per host), quiet or
// journaling; returns the walk's processor time, without making the host and its items.
double substituteWalk(bool journal, int& calls, long& allocated) {
    auto sub = std::make_unique<substitute::Host>();
    const HostObjects host{sub->kernel(), sub->componentModel(), sub->commandList(),
                           sub->relationList()};
    if (journal) {
        sub->recorder().startRecording();
    }
    std::vector<Item> items = registeredItems();
    double walked = 0;
    const long before = allocations();
    walked += seconds([&] { calls = initAll(sub->model(), host); });
    allocated += allocations() - before;
    for (Item& item : items) {
        item.obj = sub->item(item.kind, item.name);
    }
    const long beforeCompute = allocations();
    walked += seconds([&] { calls += computeAll(sub->model(), host, items); });
    allocated += allocations() - beforeCompute;
    return walked;
}

void substituteCase(benchmark::State& state, bool journal) {
    const Trace& trace = floorTrace().trace;
    Paired paired;
    int calls = 0;
    long allocated = 0;
    for (auto _ : state) {
        trace.replay(); // warm: the walk before left the caches to the substitute
        const double reference = seconds([&] { trace.replay(); });
        paired.add(state, substituteWalk(journal, calls, allocated), reference);
    }
    paired.report(state, "x_floor");
    reportCalls(state, calls, allocated);
}

// Journaling against quiet side by side: each iteration walks once quiet and once journaling,
// each on a new host, in an order that turns from iteration to iteration, so that the ratio is
// of neighbouring measurements as the floor's are (two ratios to the floor taken at different
// moments of the run carry both moments' drift).
void journalAgainstQuietCase(benchmark::State& state) {
    Paired paired;
    int calls = 0;
    long allocated = 0;
    bool journalFirst = false;
    for (auto _ : state) {
        double quiet = 0;
        double journal = 0;
        if (journalFirst) {
            journal = substituteWalk(true, calls, allocated);
            quiet = substituteWalk(false, calls, allocated);
        } else {
            quiet = substituteWalk(false, calls, allocated);
            journal = substituteWalk(true, calls, allocated);
        }
        journalFirst = !journalFirst;
        paired.add(state, journal, quiet);
    }
    paired.report(state, "x_quiet");
}

} // namespace

void registerWalks() {
    benchmark::RegisterBenchmark("walk/e_floor", floorCase)->UseManualTime();
    benchmark::RegisterBenchmark("walk/a_null_shared", nullHostCase, NullLibrary::Objects::Shared)
        ->UseManualTime();
    benchmark::RegisterBenchmark("walk/b_null_fresh", nullHostCase, NullLibrary::Objects::Fresh)
        ->UseManualTime();
    benchmark::RegisterBenchmark("walk/c_substitute_quiet", substituteCase, false)->UseManualTime();
    benchmark::RegisterBenchmark("walk/d_substitute_journal", substituteCase, true)
        ->UseManualTime();
    benchmark::RegisterBenchmark("walk/d_against_c", journalAgainstQuietCase)->UseManualTime();
}

} // namespace bench

namespace bench {

// The one call an instruction counter measures.
[[gnu::noinline]] void measured(const std::function<void()>& work) {
    work();
}

bool countInstructions(std::string_view which) {
    const Trace& trace = floorTrace().trace;
    if (which == "floor") {
        trace.replay();
        measured([&] { trace.replay(); });
        return true;
    }
    if (which == "null_shared" || which == "null_fresh") {
        NullLibrary library(which == "null_shared" ? NullLibrary::Objects::Shared
                                                   : NullLibrary::Objects::Fresh);
        component::DataModel model(library);
        const HostObjects host = objectsOf(library);
        std::vector<Item> items = itemsOf(library);
        const auto walk = [&] {
            initAll(model, host);
            computeAll(model, host, items);
        };
        walk();
        measured(walk);
        return true;
    }
    if (which == "substitute_quiet" || which == "substitute_journal") {
        for (int pass = 0; pass < 2; ++pass) {
            substitute::Host sub;
            const HostObjects host{sub.kernel(), sub.componentModel(), sub.commandList(),
                                   sub.relationList()};
            if (which == "substitute_journal") {
                sub.recorder().startRecording();
            }
            std::vector<Item> items = registeredItems();
            const auto walk = [&] {
                initAll(sub.model(), host);
                for (Item& item : items) {
                    item.obj = sub.item(item.kind, item.name);
                }
                computeAll(sub.model(), host, items);
            };
            if (pass == 0) {
                walk();
            } else {
                measured(walk);
            }
        }
        return true;
    }
    return false;
}

} // namespace bench
