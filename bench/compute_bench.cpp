// One Compute call per kind on the null host with shared objects: the first and the last
// registered name (dispatch is a sorted search, so position should not matter) and a name that
// is not registered (the dispatch alone).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/allocations.h"
#include "bench/cases.h"
#include "bench/null_host.h"
#include "bench/walk.h"

namespace bench {

namespace {

using Member = host::Ref<host::Object> (component::DataModel::*)(
    const host::Ref<host::Kernel>&, const host::Ref<host::ComponentModel>&, const std::u16string&,
    host::Ref<host::Object>&);

// Pairs an item kind with the DataModel member that computes it, plus the member's name for the
// case label.
struct KindMember {
    host::ItemKind kind;
    const char* member;
    Member call;
};

// One row per kind. registerComputes registers three cases for each row, so this table fixes the
// case list.
constexpr KindMember kMembers[] = {
    {host::kVariableKind,        "ComputeVarAttrs",         &component::DataModel::ComputeVarAttrs     },
    {host::kCommandKind,         "ComputeCmdAttrs",         &component::DataModel::ComputeCmdAttrs     },
    {host::kMenuKind,            "ComputeMenuAttrs",        &component::DataModel::ComputeMenuAttrs    },
    {host::kMethodKind,          "ComputeMethodAttrs",      &component::DataModel::ComputeMethodAttrs  },
    {host::kRefreshRelationKind, "ComputeRefreshSpecifier",
     &component::DataModel::ComputeRefreshSpecifier                                                    },
    {host::kUnitRelationKind,    "ComputeUnitSpecifier",    &component::DataModel::ComputeUnitSpecifier},
    {host::kItemArrayKind,       "ComputeArrayAttrs",       &component::DataModel::ComputeArrayAttrs   },
    {host::kCollectionKind,      "ComputeCollectionAttrs",
     &component::DataModel::ComputeCollectionAttrs                                                     },
};

// The library, model and object are made before the loop, so only the calls are timed. The
// allocation figure counts every operator new in the process between the two reads, divided by the
// iterations: for example, 3000 allocations over 1000 iterations report 3.
void computeCase(benchmark::State& state, KindMember member, const std::u16string& name) {
    NullLibrary library(NullLibrary::Objects::Shared);
    component::DataModel model(library);
    host::Ref<host::Object> obj = library.item(member.kind);
    const long before = allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            (model.*member.call)(library.kernel(), library.componentModel(), name, obj));
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

} // namespace

void registerComputes() {
    for (const KindMember& m : kMembers) {
        std::u16string first;
        std::u16string last;
        // first and last are this kind's first and last names in registeredItems order. With one
        // item both are the same name; with none both stay empty, and those two cases run with an
        // empty name.
        for (const Item& item : registeredItems()) {
            if (item.kind == m.kind) {
                if (first.empty()) {
                    first = item.name;
                }
                last = item.name;
            }
        }
        // Case names take the form "compute/ComputeVarAttrs/first"; the unknown case passes a name
        // that is not registered, so it measures the dispatch alone.
        const std::string base = std::string("compute/") + m.member + "/";
        benchmark::RegisterBenchmark((base + "first").c_str(), computeCase, m, first);
        benchmark::RegisterBenchmark((base + "last").c_str(), computeCase, m, last);
        benchmark::RegisterBenchmark((base + "unknown").c_str(), computeCase, m,
                                     std::u16string(u"no_such_item"));
    }
}

} // namespace bench
