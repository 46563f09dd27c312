#include <gtest/gtest.h>

#include "substitute/host.h"

namespace {

constexpr host::ItemKind kComputedKinds[] = {
    host::kVariableKind,  host::kCommandKind,         host::kMenuKind,
    host::kMethodKind,    host::kRefreshRelationKind, host::kUnitRelationKind,
    host::kItemArrayKind, host::kCollectionKind,
};

// Runs `member` once to count its host calls, then once per call position with that call
// failing: each time the member must fail with the injected error, never crash or go on.
template <class F> std::uint64_t failEveryCall(substitute::Host& host, F member) {
    host.recorder().failAt(0);
    member();
    const std::uint64_t calls = host.recorder().counted();
    for (std::uint64_t n = 1; n <= calls; ++n) {
        host.recorder().failAt(n);
        try {
            member();
            ADD_FAILURE() << "call " << n << " of " << calls << " failed but the member went on";
        } catch (const host::Error& e) {
            EXPECT_EQ(e.code(), host::kFail);
            EXPECT_NE(host::toUtf8(e.message()).find("Injected failure"), std::string::npos);
        }
    }
    host.recorder().failAt(0);
    return calls;
}

TEST(FaultInjection, EveryComputeCallFailsCleanlyAtEveryHostCall) {
    const auto baseline = substitute::liveObjects();
    {
        substitute::Host host;
        host.load();
        host.computeAll();
        for (const auto kind : kComputedKinds) {
            for (const auto& name : host.names(kind)) {
                failEveryCall(host, [&] { host.compute(kind, name); });
            }
        }
    }
    EXPECT_EQ(substitute::liveObjects(), baseline) << "host objects leaked";
}

TEST(FaultInjection, EveryRegistrationFailsCleanlyAtEveryHostCall) {
    const auto baseline = substitute::liveObjects();
    {
        substitute::Host host;
        auto& model = host.model();
        const auto& cm = host.componentModel();
        const auto& commands = host.commandList();
        const auto& relations = host.relationList();
        using Init = void (component::DataModel::*)(const host::Ref<host::ComponentModel>&,
                                                    const host::Ref<host::ItemList>&,
                                                    const host::Ref<host::ItemList>&);
        for (const Init init :
             {&component::DataModel::InitVariables, &component::DataModel::InitCommands,
              &component::DataModel::InitCollections, &component::DataModel::InitMenus,
              &component::DataModel::InitEditDisplays, &component::DataModel::InitMethods,
              &component::DataModel::InitRelations, &component::DataModel::InitArrays}) {
            // A fresh host per position, since a registration cannot be repeated.
            substitute::Host counting;
            (counting.model().*init)(counting.componentModel(), counting.commandList(),
                                     counting.relationList());
            const auto calls = counting.recorder().counted();
            for (std::uint64_t n = 1; n <= calls; ++n) {
                substitute::Host failing;
                failing.recorder().failAt(n);
                EXPECT_THROW((failing.model().*init)(failing.componentModel(),
                                                     failing.commandList(), failing.relationList()),
                             host::Error);
            }
            (model.*init)(cm, commands, relations);
        }
    }
    EXPECT_EQ(substitute::liveObjects(), baseline) << "host objects leaked";
}

TEST(FaultInjection, ValidityMembersFailWithTheHostsError) {
    substitute::Host host;
    host.load();
    host::Ref<host::Object> variable = host.library().create<host::Variable>();
    host.recorder().failAt(1);
    EXPECT_THROW(
        host.model().ComputeVarValidity(host.kernel(), host.componentModel(), u"none", variable),
        host::Error);
}

} // namespace
