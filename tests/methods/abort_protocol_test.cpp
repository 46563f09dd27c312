// The frame every body runs in: the context and its second interface, the abort check after
// exactly the checked services, the abort sequence with nested abort methods, and the locals
// published before each prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/foundation/fault_sweep.h"
#include "tests/methods/method_trace.h"

namespace {

using methods_test::calls;
using methods_test::MethodRunner;
using methods_test::services;
using methods_test::tail;

// The checked services of a run: the calls that the body follows with a Status read.
int checkedCount(const std::vector<std::string>& trace) {
    return static_cast<int>(
        std::ranges::count_if(trace, [](const std::string& s) { return s.ends_with("?"); }));
}

// What the body's own context sees of the abort sequence: the registered abort methods are
// read twice, once to run them and once to look them up through the Kernel.
const std::vector<std::string> kEmptyAbortSequence = {"AbortMethods", "AbortMethods"};

TEST(AbortProtocol, Automatic4mAAbortedAtTheNinthCheckEndsThroughTheAbortSequence) {
    MethodRunner run;
    run.host.script().answers = {1, 0};
    run.host.script().abortAtCheckedService = 9;
    run(u"automatic_4mA");

    EXPECT_EQ(services(run.host), (std::vector<std::string>{
                                      "SetResponseCodeHandling(0)",
                                      "VariableId(bias_damped_pressure)?",
                                      "VariableId(pressure_unit)?",
                                      "SetIntegerValue(variable_array_index, 152)",
                                      "Send(144, ByteArray#1)?",
                                      "SetLocals(Collection#1)",
                                      "SelectFromList(ids)=1?",
                                      "SetIntegerValue(variable_array_index, 152)",
                                      "Send(144, ByteArray#1)?",
                                      "SetLocals(Collection#2)",
                                      "SelectFromList(ids)=0?",
                                      "Send(37, ByteArray#1)?",
                                      "SetIntegerValue(variable_array_index, 1)",
                                      "Send(144, ByteArray#1)?",
                                      "SetIntegerValue(variable_array_index, 2)",
                                      "Send(144, ByteArray#1)?",
                                      "AbortMethods",
                                      "AbortMethods",
                                  }));
    // No abort method registered: nothing is dispatched and nothing looked up.
    const auto all = calls(run.host);
    EXPECT_EQ(std::ranges::count_if(all,
                                    [](const std::string& s) {
                                        return s.find("CreateMethodContext") != std::string::npos;
                                    }),
              1);
    EXPECT_EQ(std::ranges::count_if(all,
                                    [](const std::string& s) {
                                        return s.find("GetMethod") != std::string::npos ||
                                               s.find(".Find(") != std::string::npos;
                                    }),
              0);
}

TEST(AbortProtocol, SimCurrentAbortedAtItsPromptRunsAbortSimulationAsAnAbort) {
    MethodRunner run;
    run.host.script().answers = {12.5};
    run.host.script().abortAtCheckedService = 4;
    run(u"sim_current");

    EXPECT_EQ(tail(calls(run.host), 28),
              (std::vector<std::string>{
                  "MethodContext#1.SetIntegerValue(variable_array_index, 113)",
                  "MethodContext#1.Send(145, ByteArray#1)?",
                  "ByteArray#1.Element(0)",
                  "MethodContext#1.SetLocals(Collection#1)",
                  "MethodContext#1.GetDeviceVariableValue(0, simulation_current)=0?",
                  "MethodContext#1.SetIntegerValue(variable_array_index, 114)",
                  "MethodContext#1.Send(145, ByteArray#1)?",
                  "ByteArray#1.Element(0)",
                  "MethodContext#1.SetLocals(Collection#2)",
                  "MethodContext#1.GetDeviceVariableValue(0, simulation_current)=0?",
                  // The abort sequence: look the method up, run it nested with the same Obj.
                  "MethodContext#1.AbortMethods",
                  "ItemRefCollection#1._NewEnum",
                  "ComponentModel#1.Registry",
                  "ItemRegistry#1.Find(ItemRef#1)",
                  "ItemDefinition#1.AsMethod",
                  "ItemRef#1.Name",
                  "ByteArray#2.Size(3)",
                  "ComponentModel#1.CreateMethodContext(Method#1, abort_simulation)",
                  "MethodContext#2.SetResponseCodeHandling(0)",
                  "MethodContext#2.SetCommStatusHandling(255, 0)",
                  "MethodContext#2.SetDeviceStatusHandling(255, 0)",
                  "MethodContext#2.AssignInteger(switch_sim, 0)",
                  "MethodContext#2.SetIntegerValue(variable_array_index, 113)",
                  "MethodContext#2.Send(145, ByteArray#2)?",
                  "ByteArray#2.Element(0)",
                  // Then each registered method is looked up through the Kernel; nothing else
                  // of the body runs.
                  "MethodContext#1.AbortMethods",
                  "ItemRefCollection#1._NewEnum",
                  "Kernel#1.GetMethod(ItemRef#1)=Method#2",
              }));
    // The first CreateMethodContext got the same Obj as the nested one.
    EXPECT_EQ(calls(run.host)[1], "ComponentModel#1.CreateMethodContext(Method#1, sim_current)");
    EXPECT_EQ(run.host.value(u"switch_sim").number(), 0);
    EXPECT_EQ(run.host.value(u"simulation_current").number(), 12.5);
}

// Aborting at each checked service in turn: the run ends right after that service with the
// abort sequence, and every checked service before it ran as without the abort. `cleanUp`
// gives, per check, what the body puts right before the abort sequence (usually nothing).
void abortAtEveryCheck(const std::u16string& method, const std::vector<std::string>& sequence,
                       void (*setUp)(substitute::Host&), int checks,
                       std::vector<std::string> (*cleanUp)(int at) = nullptr) {
    for (int at = 1; at <= checks; ++at) {
        SCOPED_TRACE(host::toUtf8(method) + " aborted at check " + std::to_string(at));
        MethodRunner run;
        setUp(run.host);
        run.host.script().abortAtCheckedService = at;
        run(method);
        const auto trace = services(run.host);
        EXPECT_EQ(checkedCount(trace), at);
        const auto lastCheck = std::ranges::find_if(trace.rbegin(), trace.rend(),
                                                    [](const auto& s) { return s.ends_with("?"); });
        const std::vector<std::string> afterIt(lastCheck.base(), trace.end());
        std::vector<std::string> expectedTail =
            cleanUp != nullptr ? cleanUp(at) : std::vector<std::string>{};
        expectedTail.insert(expectedTail.end(), sequence.begin(), sequence.end());
        EXPECT_EQ(afterIt, expectedTail);
    }
}

TEST(AbortProtocol, ALoopingReadoutStopsAtEveryCheckedServiceAndRunsAbortDynamic) {
    // last_diag_meth: VariableId, read, (report), Delay, read, ... ; with "No" in abort_dynamic
    // the nested method writes nothing.
    const auto setUp = [](substitute::Host& h) {
        h.script().answers = {1, 1, 1, 1, 1, 1, 1, 1};
        h.script().responseCodes[144] = 5; // every read is reported: more checked services
    };
    // Aborted before it set its index, the readout sets it so that abort_dynamic can only
    // write the readout's own value.
    abortAtEveryCheck(u"last_diag_meth", kEmptyAbortSequence, setUp, 8, [](int at) {
        return at == 1 ? std::vector<std::string>{"SetIntegerValue(variable_array_index, 33)"}
                       : std::vector<std::string>{};
    });

    MethodRunner run;
    setUp(run.host);
    run.host.script().abortAtCheckedService = 3;
    run(u"last_diag_meth");
    EXPECT_EQ(services(run.host), (std::vector<std::string>{
                                      "SetResponseCodeHandling(0)",
                                      "SetCommStatusHandling(255, 0)",
                                      "SetDeviceStatusHandling(255, 0)",
                                      "AddAbortMethod(abort_dynamic)",
                                      "VariableId(last_diagnostic)?",
                                      "SetIntegerValue(variable_array_index, 33)",
                                      "Send(144, ByteArray#1)?",
                                      "DisplayResponseStatus(144, 5)?",
                                      "AbortMethods",
                                      "AbortMethods",
                                  }));
    EXPECT_EQ(
        services(run.host, "MethodContext#2"),
        (std::vector<std::string>{"SetResponseCodeHandling(0)", "SetCommStatusHandling(255, 0)",
                                  "SetDeviceStatusHandling(255, 0)", "SetLocals(Collection#1)",
                                  "SelectFromList(0)=1?"}));
}

TEST(AbortProtocol, AHookStopsAtEveryCheckedService) {
    // __QMX__pre_download without mismatch checks after its three sends.
    const auto setUp = [](substitute::Host& h) {
        h.setValue(u"instr_and_softw_no_ENUM", std::int32_t{6571});
        h.setValue(u"instr_and_softw_no_DIAGNOSTIC", std::int32_t{6571});
        h.setValue(u"__QMX__abort_process", std::int32_t{7});
    };
    // From check 2 on the unlock code has been sent: the saved code is written back.
    abortAtEveryCheck(u"__QMX__pre_download", kEmptyAbortSequence, setUp, 4, [](int at) {
        return at == 1 ? std::vector<std::string>{}
                       : std::vector<std::string>{"GetLongValue(security_locking_BACKUP)=0",
                                                  "SetLongValue(security_locking, 0)",
                                                  "SetIntegerValue(variable_array_index, 153)",
                                                  "SendTransaction(145, 1)", "SaveValues"};
    });
    for (int at = 1; at <= 4; ++at) {
        MethodRunner run;
        setUp(run.host);
        run.host.script().abortAtCheckedService = at;
        run(u"__QMX__pre_download");
        // An aborted hook never reports its verdict.
        EXPECT_EQ(run.host.value(u"__QMX__abort_process").number(), 7) << at;
    }
}

TEST(AbortProtocol, InAbortTrueRunsTheBodyToItsEnd) {
    MethodRunner run;
    run.host.script().abortAtCheckedService = 1;
    run.host.script().responseCodes[145] = 3;
    run(u"abort_simulation", dd::kTrue);
    EXPECT_EQ(services(run.host), (std::vector<std::string>{
                                      "SetResponseCodeHandling(0)",
                                      "SetCommStatusHandling(255, 0)",
                                      "SetDeviceStatusHandling(255, 0)",
                                      "AssignInteger(switch_sim, 0)",
                                      "SetIntegerValue(variable_array_index, 113)",
                                      "Send(145, ByteArray#1)?",
                                      "DisplayResponseStatus(145, 3)?",
                                  }));
}

TEST(AbortProtocol, AContextWithoutItsSecondInterfaceFailsTheMember) {
    MethodRunner run;
    run.host.script().offerContextEx = false;
    EXPECT_THROW(run(u"post_read_lin_units_edit"), host::Error);
    // Nothing but obtaining the context happened.
    EXPECT_EQ(calls(run.host),
              (std::vector<std::string>{"ComponentModel#1.CreateMethodContext(Method#1, "
                                        "post_read_lin_units_edit)"}));
}

TEST(AbortProtocol, AnAbortMethodTheRegistryDoesNotKnowFailsTheMember) {
    // A host that registered no methods: the body still runs by name, but the lookup of its
    // abort method finds nothing.
    substitute::Host host;
    host.script().abortAtCheckedService = 1;
    EXPECT_THROW(host.runMethod(u"int_count_high_meth"), host::Error);
}

TEST(AbortProtocol, AFailingHostCallFailsTheMemberAtEveryPosition) {
    // Fail each host call of an aborted readout in turn, the nested abort method included.
    std::unique_ptr<MethodRunner> run;
    const auto totals = fault_sweep::sweep(
        fault_sweep::Subject{"sensor_pres_min_meth aborted at the third check",
                             [&]() -> substitute::Host& {
                                 run = std::make_unique<MethodRunner>();
                                 run->host.script().answers = {0};
                                 run->host.script().abortAtCheckedService = 3;
                                 return run->host;
                             },
                             [&](substitute::Host& /*host*/) { (*run)(u"sensor_pres_min_meth"); }});
    EXPECT_GT(totals.calls, 20U);
}

// The person in front of the host reads the published locals at each prompt.
class LocalsReader final : public substitute::Operator {
  public:
    explicit LocalsReader(substitute::Host& host) : host_(host) {}
    bool acknowledge(const std::u16string& /*prompt*/) override { return readLocals(); }
    bool select(const std::u16string& /*prompt*/, const std::vector<std::u16string>& /*options*/,
                std::int32_t& choice) override {
        choice = 0;
        return readLocals();
    }
    bool enterValue(const std::u16string& /*prompt*/, double& value) override {
        value = 1.25;
        return readLocals();
    }
    void delay(std::int32_t /*seconds*/, const std::u16string& /*prompt*/) override {
        readLocals();
    }
    void responseStatus(std::int16_t /*command*/, std::uint8_t /*code*/,
                        const std::u16string& /*text*/) override {}
    void sent(std::int16_t /*command*/, std::optional<std::int16_t> /*transaction*/,
              std::uint8_t /*code*/) override {}

    struct Seen {
        int published = 0;
        std::vector<std::u16string> keys;
        std::vector<host::Variant> values; // dereferenced
    };
    std::vector<Seen> seen;

  private:
    bool readLocals() {
        Seen s;
        s.published = host_.methodLog().localsPublished;
        auto locals = host_.methodLog().lastLocals;
        for (std::int32_t i = 1; locals && i <= locals->get_Count(); ++i) {
            const host::Variant item = locals->Item(std::int32_t{i});
            EXPECT_TRUE(item.holds<host::ByRef>()) << "locals are passed by reference";
            s.values.push_back(item.deref());
        }
        for (const auto& key : {u"fval", u"rc", u"varid", u"status", u"disp_string1", u"slen1"}) {
            if (locals) {
                try {
                    locals->Item(std::u16string(key));
                    s.keys.emplace_back(key);
                } catch (const host::Error&) {
                }
            }
        }
        seen.push_back(s);
        return true;
    }
    substitute::Host& host_;
};

TEST(PublishedLocals, ANewCollectionBeforeEveryPromptInDeclarationOrder) {
    MethodRunner run;
    LocalsReader reader(run.host);
    run.host.script().person = &reader;
    run.host.setValue(u"zero_correction", 0.5F);
    run(u"automatic_zero_correction");

    // Acknowledge, then the value entry: published once before each.
    ASSERT_EQ(reader.seen.size(), 2U);
    EXPECT_EQ(reader.seen[0].published, 1);
    EXPECT_EQ(reader.seen[1].published, 2);
    const std::vector<std::u16string> all = {u"fval",   u"rc",           u"varid",
                                             u"status", u"disp_string1", u"slen1"};
    EXPECT_EQ(reader.seen[1].keys, all);
    // In declaration order: fval, rc, varid, status, disp_string1, slen1.
    const auto& at = reader.seen[1].values;
    ASSERT_EQ(at.size(), 6U);
    EXPECT_EQ(at[0], host::Variant(0.5F)) << "fval loaded from zero_correction";
    EXPECT_EQ(at[1], host::Variant(std::int32_t{0}));
    EXPECT_TRUE(at[2].holds<host::ArrayI4>());
    EXPECT_EQ(at[2].as<host::ArrayI4>().size(), 3U);
    EXPECT_TRUE(at[3].holds<host::Ref<host::Object>>());
    EXPECT_TRUE(at[4].holds<host::Ref<host::Object>>());
    EXPECT_NE(at[3], at[4]) << "status and display are two buffers";
    EXPECT_EQ(at[5], host::Variant(std::int32_t{60}));
    // The entered value went back through the by-reference "fval" into the assignment.
    EXPECT_EQ(run.host.value(u"zero_correction"), host::Variant(1.25F));

    // Every SetLocals got a collection of its own.
    std::vector<std::string> setLocals;
    for (const auto& s : services(run.host)) {
        if (s.starts_with("SetLocals")) {
            setLocals.push_back(s);
        }
    }
    EXPECT_EQ(setLocals,
              (std::vector<std::string>{"SetLocals(Collection#1)", "SetLocals(Collection#2)"}));
}

TEST(PublishedLocals, EachGroupPublishesItsOwnLocalsBeforeEveryPrompt) {
    using Keys = std::vector<std::u16string>;
    const Keys rangeOrReadout = {u"rc", u"varid", u"status"};
    const Keys statusOnly = {u"status"};
    const Keys abortDynamic = {u"rc", u"status"};
    struct Case {
        std::u16string method;
        int abortAt;
        std::vector<Keys> keysAtEachPrompt;
    };
    const Case cases[] = {
        {u"automatic_20mA",                  12, {rangeOrReadout, rangeOrReadout}              },
        {u"sim_current",                     4,  {statusOnly, statusOnly}                      },
 // The readout's two prompts, then the prompt of its abort method.
        {u"temp_value_max_meth",             8,  {rangeOrReadout, rangeOrReadout, abortDynamic}},
        {u"method_actualize_default_values", 4,  {statusOnly, statusOnly}                      },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.method));
        MethodRunner run;
        LocalsReader reader(run.host);
        run.host.script().person = &reader;
        run.host.script().responseCodes[144] = 32; // also: the device stays busy after a reset
        run.host.script().abortAtCheckedService = c.abortAt;
        run(c.method);
        ASSERT_EQ(reader.seen.size(), c.keysAtEachPrompt.size());
        for (std::size_t i = 0; i < reader.seen.size(); ++i) {
            EXPECT_EQ(reader.seen[i].published, static_cast<int>(i) + 1);
            EXPECT_EQ(reader.seen[i].keys, c.keysAtEachPrompt[i]);
        }
    }
}

} // namespace
