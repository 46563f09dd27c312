// Paths where a body used to leave the device or the run in a wrong state: an abort before a
// readout set its index, an abort after the unlock code was sent, warnings taken for errors,
// narrowing to Single, looping bodies run as abort methods, and a refused unlock code. Each
// case sits next to the unchanged normal path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "tests/methods/method_trace.h"

namespace {

using methods_test::MethodRunner;
using methods_test::play;
using methods_test::Scenario;
using methods_test::services;
using methods_test::tail;
using I = std::int32_t;

long count(const std::vector<std::string>& trace, std::string_view prefix) {
    return std::ranges::count_if(trace,
                                 [&](const std::string& s) { return s.starts_with(prefix); });
}

TEST(ReadoutAbort, AbortDynamicWritesTheReadoutsOwnParameterWhereverTheAbortFalls) {
    // The index an earlier download left: security_locking. Checks 1 and 2 are the VariableId
    // calls before the readout sets its index (the fault); 3 and 4 come after (normal path).
    for (const int at : {1, 2, 3, 4}) {
        SCOPED_TRACE(at);
        MethodRunner run;
        run.host.setValue(u"variable_array_index", std::int16_t{153});
        run.host.script().answers = {0}; // "Yes": reset the value
        run.host.script().abortAtCheckedService = at;
        run(u"temp_value_max_meth");
        const auto readout = services(run.host);
        // The readout's own index is assigned exactly once in every case, before the abort
        // sequence when the abort came early.
        EXPECT_EQ(count(readout, "SetIntegerValue(variable_array_index, 40)"), 1);
        const auto last = tail(readout, 3);
        if (at <= 2) {
            EXPECT_EQ(last[0], "SetIntegerValue(variable_array_index, 40)");
        } else {
            EXPECT_NE(last[0], "SetIntegerValue(variable_array_index, 40)");
        }
        EXPECT_EQ(tail(services(run.host, "MethodContext#2"), 1),
                  std::vector<std::string>{"Send(145, ByteArray#2)?"});
        EXPECT_EQ(run.host.value(u"variable_array_index").number(), 40);
        EXPECT_EQ(run.host.methodLog().sends.back().command, 145);
    }
}

TEST(PreDownloadAbort, AnAbortAfterTheUnlockRestoresTheLockingCode) {
    const std::vector<std::pair<std::u16string, host::Variant>> device = {
        {u"instr_and_softw_no_ENUM",       I{0}   },
        {u"instr_and_softw_no_DIAGNOSTIC", I{6570}},
        {u"security_locking",              I{4321}},
        {u"security_locking_DIAGNOSTIC",   I{4321}},
        {u"__QMX__abort_process",          I{0}   },
    };
    const std::vector<std::string> restore = {"GetLongValue(security_locking_BACKUP)=4321",
                                              "SetLongValue(security_locking, 4321)",
                                              "SetIntegerValue(variable_array_index, 153)",
                                              "SendTransaction(145, 1)",
                                              "SaveValues",
                                              "AbortMethods",
                                              "AbortMethods"};
    // Check 1 follows the version read (nothing unlocked yet); 2 follows the unlock write,
    // 3 and 4 the two commands after it.
    {
        const auto run = play({"before the unlock", u"__QMX__pre_download", device, {}, {}, 1, {}});
        const auto trace = services(run->host);
        EXPECT_EQ(count(trace, "SendTransaction(145"), 0);
        EXPECT_EQ(run->host.value(u"security_locking").number(), 4321);
    }
    for (const int at : {2, 3, 4}) {
        SCOPED_TRACE(at);
        const auto run = play({"after the unlock", u"__QMX__pre_download", device, {}, {}, at, {}});
        const auto trace = services(run->host);
        EXPECT_EQ(tail(trace, restore.size()), restore);
        EXPECT_EQ(run->host.value(u"security_locking").number(), 4321);
        const auto& last = run->host.methodLog().sends.back();
        EXPECT_EQ(last.command, 145);
        EXPECT_EQ(last.transaction, 1);
        // The aborted hook gives no verdict of its own.
        EXPECT_EQ(run->host.value(u"__QMX__abort_process").number(), 0);
    }
    // Not aborted: unlocked for the transfer, no restore (the post-download hook does it).
    const auto run = play({"normal", u"__QMX__pre_download", device, {}, {}, 0, {}});
    EXPECT_EQ(run->host.value(u"security_locking").number(), 562);
    EXPECT_EQ(count(services(run->host), "SendTransaction(145, 1)"), 0);
}

TEST(ResponseWarnings, SimCurrentKeepsItsAbortMethodOnAWarning) {
    // 145 code 8 "Set to nearest possible value" is a data-entry warning; code 4 an error.
    const auto warned = play({"", u"sim_current", {}, {12.0}, {{145, 8}}, 4, {}});
    const auto trace = services(warned->host);
    EXPECT_EQ(count(trace, "RemoveAbortMethod"), 0);
    EXPECT_EQ(trace.at(7), "DisplayResponseStatus(145, 8)?");
    EXPECT_EQ(count(trace, "GetDeviceVariableValue"), 1);
    // Aborted in its loop: abort_simulation switches the simulation off.
    EXPECT_EQ(services(warned->host, "MethodContext#2").at(3), "AssignInteger(switch_sim, 0)");
    EXPECT_EQ(warned->host.value(u"switch_sim").number(), 0);

    const auto failed = play({"", u"sim_current", {}, {12.0}, {{145, 4}}, 4, {}});
    const auto failedTrace = services(failed->host);
    EXPECT_EQ(count(failedTrace, "RemoveAbortMethod(abort_simulation)"), 1);
    EXPECT_EQ(count(failedTrace, "GetDeviceVariableValue"), 0);
}

TEST(ResponseWarnings, ZeroCorrectionReadsBackAfterAWarningButNotAfterAnError) {
    struct Case {
        std::uint8_t code;
        bool readsBack;
        bool shown;
    };
    for (const Case c : {
             Case{0, true,  false},
             Case{8, true,  true },
             Case{3, false, true }
    }) {
        SCOPED_TRACE(int(c.code));
        const auto run =
            play({"", u"automatic_zero_correction", {}, {1.5}, {{145, c.code}}, 0, {}});
        const auto trace = services(run->host);
        EXPECT_EQ(count(trace, "DisplayResponseStatus(145"), c.shown ? 1 : 0);
        const long reads = count(trace, "SetIntegerValue(variable_array_index, 150)") +
                           count(trace, "SetIntegerValue(variable_array_index, 116)") +
                           count(trace, "SetIntegerValue(variable_array_index, 117)");
        EXPECT_EQ(reads, c.readsBack ? 3 : 0);
    }
}

TEST(SingleNarrowing, AnOverflowFailsTheMemberAndTheJournalStaysJson) {
    const auto displayShift = [](float backup, float at20, float at4) {
        auto run = std::make_unique<MethodRunner>();
        run->host.setValue(u"display_at_04_BACKUP", backup);
        run->host.setValue(u"display_at_20", at20);
        run->host.setValue(u"display_at_04_OFFLINE", at4);
        return run;
    };
    // Normal path: 4.0 -> 5.0 moves the 20 mA value from 20.0 to 21.0.
    auto normal = displayShift(4.0F, 20.0F, 5.0F);
    (*normal)(u"post_edit_display_at_04_OFFLINE");
    EXPECT_EQ(normal->host.value(u"display_at_20").number(), 21.0);

    // (3e38 - -3e38) + 3e38 does not fit a Single: Overflow, nothing stored.
    auto beyond = displayShift(-3e38F, 3e38F, 3e38F);
    try {
        (*beyond)(u"post_edit_display_at_04_OFFLINE");
        ADD_FAILURE() << "no overflow";
    } catch (const host::Error& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.code()), 0x8002000AU);
    }
    EXPECT_EQ(beyond->host.value(u"display_at_20").number(), double{3e38F});
    EXPECT_EQ(count(services(beyond->host), "SetFloatValue"), 0);

    // A NaN the host holds is no overflow; it passes, and the journal writes it as JSON.
    auto notANumber = displayShift(std::numeric_limits<float>::quiet_NaN(), 20.0F, 5.0F);
    (*notANumber)(u"post_edit_display_at_04_OFFLINE");
    const auto& journal = notANumber->host.recorder().journal();
    for (const auto& line : journal) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
    EXPECT_NE(std::ranges::find_if(journal,
                                   [](const std::string& l) {
                                       return l.find(R"(["display_at_20",{"R4":"NaN"}])") !=
                                              std::string::npos;
                                   }),
              journal.end());
}

TEST(AbortMethodBound, ALoopingBodyRunAsAnAbortMethodEndsAfterItsMaximumOfPasses) {
    struct Case {
        std::u16string method;
        std::string perPass; // the service each pass makes once
    };
    const Case cases[] = {
        {u"automatic_4mA",                   "SelectFromList"        },
        {u"automatic_20mA",                  "SelectFromList"        },
        {u"automatic_bias",                  "SelectFromList"        },
        {u"sim_current",                     "GetDeviceVariableValue"},
        {u"last_diag_meth",                  "Delay"                 },
        {u"sensor_pres_min_meth",            "Delay"                 },
        {u"sensor_pres_max_meth",            "Delay"                 },
        {u"int_count_high_meth",             "Delay"                 },
        {u"temp_value_min_meth",             "Delay"                 },
        {u"temp_value_max_meth",             "Delay"                 },
        {u"method_actualize_default_values", "Delay"                 }, // the device stays busy (code 5)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.method));
        MethodRunner run;
        run.host.script().responseCodes[144] = 5;
        run(c.method, dd::kTrue);
        EXPECT_EQ(count(services(run.host), c.perPass), 10);
    }
    // Run normally the loop goes on until the host aborts: 30 passes if it aborts late.
    MethodRunner normal;
    normal.host.script().abortAtCheckedService = 1 + 30 * 2; // the Delay of pass 30
    normal(u"last_diag_meth");
    EXPECT_EQ(count(services(normal.host), "Delay"), 30);
}

TEST(UnlockCodeSetting, OnlyCodesSecurityLockingTakesAsUnlockCodesAreWritten) {
    struct Case {
        std::int64_t configured;
        bool accepted;
    };
    for (const Case c : {
             Case{0,          true },
             Case{562,        true },
             Case{9990,       true },
             Case{9991,       false},
             Case{9999,       false},
             Case{-1,         false},
             Case{4294967295, false}
    }) {
        SCOPED_TRACE(c.configured);
        const dd::Settings s = dd::withUnlockCode(c.configured, u"The test setting");
        EXPECT_EQ(s.unlockCode, c.accepted ? c.configured : 562);
        EXPECT_EQ(s.unlockCodeNotice.empty(), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(host::toUtf8(s.unlockCodeNotice).find(std::to_string(c.configured)),
                      std::string::npos);
        }
    }
    // A component made with a code the device would take as its permanent lock writes the
    // factory code and tells the host's error sink why, right before it unlocks.
    // clang-format off
    const Scenario download{
        "",
        u"__QMX__pre_download",
        {{u"instr_and_softw_no_ENUM", I{0}},
         {u"instr_and_softw_no_DIAGNOSTIC", I{6570}},
         {u"security_locking_DIAGNOSTIC", I{17}}},
        {},
        {},
        0,
        {},
    };
    // clang-format on
    const auto refused = play(download, dd::Settings{9999});
    EXPECT_EQ(refused->host.value(u"security_locking").number(), 562);
    ASSERT_EQ(refused->host.errors().size(), 1U);
    EXPECT_NE(host::toUtf8(refused->host.errors()[0]).find("9999"), std::string::npos);
    const auto all = methods_test::calls(refused->host);
    const auto position = [&](std::string_view what) {
        return std::ranges::find_if(
                   all, [&](const std::string& s) { return s.find(what) != std::string::npos; }) -
               all.begin();
    };
    EXPECT_LT(position("SendTransaction(144, 3)"), position("ReportError"));
    EXPECT_LT(position("ReportError"), position("SetLongValue(security_locking, 562)"));
    EXPECT_LT(position("SetLongValue(security_locking, 562)"), static_cast<long>(all.size()));

    const auto accepted = play(download, dd::Settings{1234});
    EXPECT_EQ(accepted->host.value(u"security_locking").number(), 1234);
    EXPECT_TRUE(accepted->host.errors().empty());
}

} // namespace
