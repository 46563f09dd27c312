// Every entry point with a host failure at every call position (see fault_sweep.h): all
// Compute members including ComputeVarType and the two validity members, every Init member, and
// every method body under a few scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "fault_sweep.h"

namespace {

using component::DataModel;
using fault_sweep::Subject;
using fault_sweep::Totals;
using AttributeMember = host::Ref<host::Object> (DataModel::*)(
    const host::Ref<host::Kernel>&, const host::Ref<host::ComponentModel>&, const std::u16string&,
    host::Ref<host::Object>&);
using ValidityMember = bool (DataModel::*)(const host::Ref<host::Kernel>&,
                                           const host::Ref<host::ComponentModel>&,
                                           const std::u16string&, host::Ref<host::Object>&);
using InitMember = void (DataModel::*)(const host::Ref<host::ComponentModel>&,
                                       const host::Ref<host::ItemList>&,
                                       const host::Ref<host::ItemList>&);

struct ComputeRow {
    const char* member;
    host::ItemKind kind;
    AttributeMember attributes = nullptr;
    ValidityMember validity = nullptr;
};

const ComputeRow kComputeMembers[] = {
    {"ComputeVarAttrs",                    host::kVariableKind, &DataModel::ComputeVarAttrs},
    {"ComputeVarType",                     host::kVariableKind, &DataModel::ComputeVarType },
    {"ComputeVarValidity",                 host::kVariableKind, nullptr,                     &DataModel::ComputeVarValidity},
    {"ComputeCmdAttrs",                                    host::kCommandKind,                                       &DataModel::ComputeCmdAttrs            },
    {"ComputeMenuAttrs",                                    host::kMenuKind,                                      &DataModel::ComputeMenuAttrs  },
    {"ComputeMethodAttrs",                                    host::kMethodKind,                                    &DataModel::ComputeMethodAttrs        },
    {"ComputeMethodValidity",                                    host::kMethodKind,                                 nullptr,&DataModel::ComputeMethodValidity},
    {"ComputeRefreshSpecifier",   host::kRefreshRelationKind,                      &DataModel::ComputeRefreshSpecifier                         },
    {"ComputeUnitSpecifier", host::kUnitRelationKind,&DataModel::ComputeUnitSpecifier},
    {"ComputeArrayAttrs",    host::kItemArrayKind,                         &DataModel::ComputeArrayAttrs                                                      },
    {"ComputeCollectionAttrs",       host::kCollectionKind,  &DataModel::ComputeCollectionAttrs},
    {"ComputeEditDisplayAttrs",  host::kEditDisplayKind,                    &DataModel::ComputeEditDisplayAttrs                                                                       },
    {"ComputeWriteAsOneSpecifier", host::kRefreshRelationKind,
     &DataModel::ComputeWriteAsOneSpecifier},
};

// The size of a sweep, in the test's output and its XML report.
void report(const char* what, const Totals& totals) {
    std::printf("[  sweep   ] %s: %llu cases, %llu faulted runs (%s), %llu went on\n", what,
                static_cast<unsigned long long>(totals.subjects),
                static_cast<unsigned long long>(totals.runs),
                fault_sweep::exhaustive() ? "every position" : "sampled positions",
                static_cast<unsigned long long>(totals.completed));
    testing::Test::RecordProperty("faulted_runs", std::to_string(totals.runs));
}

void callCompute(substitute::Host& host, const ComputeRow& row, const std::u16string& name,
                 host::Ref<host::Object> obj) {
    if (row.attributes != nullptr) {
        (host.model().*row.attributes)(host.kernel(), host.componentModel(), name, obj);
    } else {
        (host.model().*row.validity)(host.kernel(), host.componentModel(), name, obj);
    }
}

TEST(FaultSweep, EveryComputeMemberFailsCleanlyAtEveryHostCall) {
    const auto baseline = substitute::liveObjects();
    Totals totals;
    {
        substitute::Host host;
        host.load();
        host.computeAll();
        for (const ComputeRow& row : kComputeMembers) {
            // Every registered name of the kind, and one that is not registered.
            auto names = host.names(row.kind);
            names.emplace_back(u"no_such_item");
            const host::Ref<host::Object> stranger = host.newItem(row.kind);
            for (const auto& name : names) {
                const bool registered = name != u"no_such_item";
                totals += fault_sweep::sweep(Subject{
                    std::string(row.member) + "(" + host::toUtf8(name) + ")",
                    [&]() -> substitute::Host& {
                        if (registered) {
                            host.freshen(row.kind, name);
                        }
                        return host;
                    },
                    [&](substitute::Host& h) {
                        callCompute(h, row, name, registered ? h.item(row.kind, name) : stranger);
                    }});
            }
        }
    }
    EXPECT_EQ(substitute::liveObjects(), baseline) << "host objects leaked";
    report("Compute members", totals);
    EXPECT_GT(totals.runs, 0U);
}

TEST(FaultSweep, EveryRegistrationFailsCleanlyAtEveryHostCall) {
    const auto baseline = substitute::liveObjects();
    const InitMember members[] = {&DataModel::InitVariables,    &DataModel::InitCommands,
                                  &DataModel::InitCollections,  &DataModel::InitMenus,
                                  &DataModel::InitEditDisplays, &DataModel::InitMethods,
                                  &DataModel::InitRelations,    &DataModel::InitArrays};
    Totals totals;
    {
        // A fresh host for every run, since a registration cannot be repeated.
        std::unique_ptr<substitute::Host> fresh;
        for (const InitMember init : members) {
            totals +=
                fault_sweep::sweep(Subject{"Init member " + std::to_string(&init - members),
                                           [&]() -> substitute::Host& {
                                               fresh.reset();
                                               fresh = std::make_unique<substitute::Host>();
                                               return *fresh;
                                           },
                                           [&](substitute::Host& h) {
                                               (h.model().*init)(h.componentModel(),
                                                                 h.commandList(), h.relationList());
                                           }});
        }
    }
    EXPECT_EQ(substitute::liveObjects(), baseline) << "host objects leaked";
    report("Init members", totals);
}

// The person at the host during a run as an abort method: answers every prompt and gives up
// after a number of checked services, so that a body that loops until the user aborts (which
// an abort method never does) ends with a host error instead of running for ever.
class Budget final : public substitute::Operator {
  public:
    bool acknowledge(const std::u16string& /*prompt*/) override { return true; }
    bool select(const std::u16string& /*prompt*/, const std::vector<std::u16string>& /*options*/,
                std::int32_t& choice) override {
        choice = 0;
        return true;
    }
    bool enterValue(const std::u16string& /*prompt*/, double& /*value*/) override { return true; }
    void delay(std::int32_t /*seconds*/, const std::u16string& /*prompt*/) override {}
    void responseStatus(std::int16_t /*command*/, std::uint8_t /*code*/,
                        const std::u16string& /*text*/) override {}
    void sent(std::int16_t /*command*/, std::optional<std::int16_t> /*transaction*/,
              std::uint8_t /*code*/) override {}
    // Asks to abort at every check (which a run as an abort method ignores).
    bool abortRequested() override {
        if (++checks > kLimit) {
            throw host::Error(host::kFail, u"The person gave up");
        }
        return true;
    }
    static constexpr int kLimit = 40;
    int checks = 0;
};

struct MethodScriptRow {
    const char* label;
    int abortAt;
    std::uint8_t responseCode; // reported for every command
    std::int32_t localValueResult;
    bool inAbort;
};

// Loops end at the twelfth checked service; an abort at the third runs the abort methods.
const MethodScriptRow kMethodScripts[] = {
    {"to the twelfth check",       12, 0,  0, false},
    {"aborted at the third check", 3,  0,  0, false},
    {"every command answering 16", 12, 16, 0, false},
    {"entries cancelled",          12, 0,  1, false},
    {"as an abort method",         0,  0,  0, true },
};

TEST(FaultSweep, EveryMethodBodyFailsCleanlyAtEveryHostCall) {
    const auto baseline = substitute::liveObjects();
    Totals totals;
    {
        substitute::Host host;
        host.load();
        host.computeAll();
        const auto values = host.values();
        Budget budget;
        for (const MethodScriptRow& script : kMethodScripts) {
            const auto prepare = [&]() -> substitute::Host& {
                host.restoreValues(values);
                host.methodLog() = {};
                auto& s = host.script();
                s = {};
                s.abortAtCheckedService = script.abortAt;
                s.answers = {1, 2.5, 0, 1, 3.25, 0};
                for (int command = 0; command < 256; ++command) {
                    s.responseCodes[static_cast<std::int16_t>(command)] = script.responseCode;
                }
                s.localValueResult = script.localValueResult;
                budget.checks = 0;
                s.person = script.inAbort ? &budget : nullptr;
                return host;
            };
            for (const auto& name : host.names(host::kMethodKind)) {
                const auto run = [&, name](substitute::Host& h) {
                    h.runMethod(name, script.inAbort ? dd::kTrue : dd::kFalse);
                };
                if (script.inAbort) {
                    try {
                        run(prepare());
                    } catch (const host::Error&) {
                        continue; // a body that loops until the user aborts
                    }
                }
                totals += fault_sweep::sweep(
                    Subject{host::toUtf8(name) + " " + script.label, prepare, run});
            }
        }
        host.script() = {};
    }
    EXPECT_EQ(substitute::liveObjects(), baseline) << "host objects leaked";
    report("method bodies", totals);
    EXPECT_GT(totals.subjects, 34U * 4);
}

} // namespace
