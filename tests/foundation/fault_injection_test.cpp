// Every entry point with a host failure at every call position (see fault_sweep.h): all
// Compute members including ComputeVarType and the two validity members, every Init member, and
// every method body under a few scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "component/data_model_members.h"
#include "fault_sweep.h"

namespace {

using component::Member;
using component::MemberShape;
using fault_sweep::Subject;
using fault_sweep::Totals;

// The size of a sweep, in the test's output and its XML report.
void report(const char* what, const Totals& totals) {
    std::printf("[  sweep   ] %s: %llu cases, %llu faulted runs (%s), %llu went on\n", what,
                static_cast<unsigned long long>(totals.subjects),
                static_cast<unsigned long long>(totals.runs),
                fault_sweep::exhaustive() ? "every position" : "sampled positions",
                static_cast<unsigned long long>(totals.completed));
    testing::Test::RecordProperty("faulted_runs", std::to_string(totals.runs));
}

void callMember(substitute::Host& host, const Member& member, const std::u16string& name,
                host::Ref<host::Object> obj) {
    component::MemberArguments arguments;
    arguments.kernel = host.kernel();
    arguments.model = host.componentModel();
    arguments.commandList = host.commandList();
    arguments.relationList = host.relationList();
    arguments.name = name;
    arguments.obj = std::move(obj);
    member.call(host.model(), arguments);
}

// Every attribute and validity member of the data model.
bool computes(const Member& member) {
    return member.shape == MemberShape::Attributes || member.shape == MemberShape::Validity;
}

TEST(FaultSweep, EveryComputeMemberFailsCleanlyAtEveryHostCall) {
    const auto baseline = substitute::liveObjects();
    Totals totals;
    {
        substitute::Host host;
        host.load();
        host.computeAll();
        for (const Member& member : component::kMembers) {
            if (!computes(member)) {
                continue;
            }
            const host::ItemKind kind = *member.kind;
            // Every registered name of the kind, and one that is not registered.
            auto names = host.names(kind);
            names.emplace_back(u"no_such_item");
            const host::Ref<host::Object> stranger = host.newItem(kind);
            for (const auto& name : names) {
                const bool registered = name != u"no_such_item";
                totals += fault_sweep::sweep(Subject{
                    std::string(member.name) + "(" + host::toUtf8(name) + ")",
                    [&]() -> substitute::Host& {
                        if (registered) {
                            host.freshen(kind, name);
                        }
                        return host;
                    },
                    [&](substitute::Host& h) {
                        callMember(h, member, name, registered ? h.item(kind, name) : stranger);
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
    Totals totals;
    {
        // A fresh host for every run, since a registration cannot be repeated.
        std::unique_ptr<substitute::Host> fresh;
        for (const Member& member : component::kMembers) {
            if (member.shape != MemberShape::Init) {
                continue;
            }
            totals += fault_sweep::sweep(
                Subject{std::string(member.name),
                        [&]() -> substitute::Host& {
                            fresh.reset();
                            fresh = std::make_unique<substitute::Host>();
                            return *fresh;
                        },
                        [&](substitute::Host& h) { callMember(h, member, u"", nullptr); }});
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
