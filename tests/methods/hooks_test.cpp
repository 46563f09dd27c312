// The download and upload hooks and the reset of the configuration-changed flag.
#include <gtest/gtest.h>

#include "tests/methods/method_trace.h"

namespace {

using methods_test::join;
using methods_test::Outcome;
using methods_test::play;
using methods_test::Scenario;
using methods_test::services;
using I = std::int32_t;

// Every download hook trace (init, pre and post) begins with these two handling calls; the upload
// hook's trace does not contain them.
const std::vector<std::string> kDownloadHandling = {"SetCommStatusHandling(255, 0)",
                                                    "SetNoDeviceHandling(0)"};

// The unlocking part of the pre-download hook, with the code it writes.
std::vector<std::string> unlock(int diagnostic, int code) {
    // The code appears twice in the trace, once for the working value and once for its DIAGNOSTIC
    // copy.
    const auto c = std::to_string(code);
    return {"GetLongValue(security_locking_DIAGNOSTIC)=" + std::to_string(diagnostic),
            "SetLongValue(security_locking_BACKUP, " + std::to_string(diagnostic) + ")",
            "SetLongValue(security_locking, " + c + ")",
            "SetLongValue(security_locking_DIAGNOSTIC, " + c + ")",
            "SetIntegerValue(variable_array_index, 153)",
            "SendTransaction(145, 2)?",
            "SetIntegerValue(variable_array_index, 9)",
            "Send(145, ByteArray#1)?",
            "Send(14, ByteArray#1)?",
            "SetIntegerValue(__QMX__abort_process, 0)",
            "SaveValues"};
}

// The dataset version comes from the ENUM value and is followed by reading index 34 with command
// 144, transaction 3.
std::vector<std::string> readVersion(int dataset) {
    return {"GetLongValue(instr_and_softw_no_ENUM)=" + std::to_string(dataset),
            "SetIntegerValue(variable_array_index, 34)", "SendTransaction(144, 3)?"};
}

// Init sets __QMX__abort_process to 1 when the DIAGNOSTIC locking value is 9999 and leaves it
// alone for 0; pre compares the dataset version with the device number and, on a mismatch such as
// 6571 against 6572, sets it to 2 and leaves all locking values untouched; otherwise it unlocks.
TEST(DownloadHooks, CheckProtectionAndVersionThenUnlockAndRestore) {
    struct Case {
        // The scenario also carries the expected trace, so the trace and the values afterwards are
        // checked from one row.
        Scenario scenario;
        // Values read from the host after the run; variables not listed here are not checked.
        std::vector<Outcome> after;
        // Default settings give unlock code 562; only the last pre row passes Settings{1234}, and
        // its trace writes 1234 instead.
        dd::Settings settings{};
    };
    // clang-format off
    const Case cases[] = {
        {{"init: a write-protected device stops the download",
          u"__QMX__init_download",
          {{u"security_locking_DIAGNOSTIC", I{9999}}},
          {},
          {},
          0,
          join({kDownloadHandling,
                {"SetIntegerValue(variable_array_index, 153)", "SendTransaction(144, 2)?",
                 "GetLongValue(security_locking_DIAGNOSTIC)=9999",
                 "SetIntegerValue(__QMX__abort_process, 1)", "SaveValues"}})},
         {{u"__QMX__abort_process", 1}}},
        {{"init: an unprotected device changes nothing",
          u"__QMX__init_download",
          {{u"security_locking_DIAGNOSTIC", I{0}}, {u"__QMX__abort_process", I{5}}},
          {},
          {},
          0,
          join({kDownloadHandling,
                {"SetIntegerValue(variable_array_index, 153)", "SendTransaction(144, 2)?",
                 "GetLongValue(security_locking_DIAGNOSTIC)=0"}})},
         {{u"__QMX__abort_process", 5}}},
        {{"pre: a 7.1 dataset on a 7.2 device stops before touching the locking code",
          u"__QMX__pre_download",
          {{u"instr_and_softw_no_ENUM", I{6571}},
           {u"instr_and_softw_no_DIAGNOSTIC", I{6572}},
           {u"security_locking", I{77}},
           {u"security_locking_BACKUP", I{78}},
           {u"security_locking_DIAGNOSTIC", I{79}}},
          {},
          {},
          0,
          join({kDownloadHandling, readVersion(6571),
                {"GetLongValue(instr_and_softw_no_DIAGNOSTIC)=6572",
                 "SetIntegerValue(instr_and_softw_no_ENUM, 6571)",
                 "SetIntegerValue(__QMX__abort_process, 2)", "SaveValues"}})},
         {{u"__QMX__abort_process", 2},
          {u"security_locking", 77},
          {u"security_locking_BACKUP", 78},
          {u"security_locking_DIAGNOSTIC", 79}}},
        {{"pre: a 7.2 dataset on a 7.1 device is a mismatch",
          u"__QMX__pre_download",
          {{u"instr_and_softw_no_ENUM", I{6572}}, {u"instr_and_softw_no_DIAGNOSTIC", I{6571}}},
          {},
          {},
          0,
          join({kDownloadHandling, readVersion(6572),
                {"GetLongValue(instr_and_softw_no_DIAGNOSTIC)=6571",
                 "SetIntegerValue(instr_and_softw_no_ENUM, 6572)",
                 "SetIntegerValue(__QMX__abort_process, 2)", "SaveValues"}})},
         {{u"__QMX__abort_process", 2}}},
        {{"pre: a 7.0 dataset on a 7.1 device is a mismatch",
          u"__QMX__pre_download",
          {{u"instr_and_softw_no_ENUM", I{0}}, {u"instr_and_softw_no_DIAGNOSTIC", I{6571}}},
          {},
          {},
          0,
          join({kDownloadHandling, readVersion(0),
                {"GetLongValue(instr_and_softw_no_DIAGNOSTIC)=6571",
                 "SetIntegerValue(instr_and_softw_no_ENUM, 0)",
                 "SetIntegerValue(__QMX__abort_process, 2)", "SaveValues"}})},
         {{u"__QMX__abort_process", 2}}},
        {{"pre: a 7.0 dataset on a 7.0 device unlocks, writes the unit and reads command 14",
          u"__QMX__pre_download",
          {{u"instr_and_softw_no_ENUM", I{0}},
           {u"instr_and_softw_no_DIAGNOSTIC", I{6570}},
           {u"security_locking_DIAGNOSTIC", I{4321}}},
          {},
          {},
          0,
          join({kDownloadHandling, readVersion(0),
                {"GetLongValue(instr_and_softw_no_DIAGNOSTIC)=6570",
                 "SetIntegerValue(instr_and_softw_no_ENUM, 0)"},
                unlock(4321, 562)})},
         {{u"__QMX__abort_process", 0},
          {u"security_locking", 562},
          {u"security_locking_DIAGNOSTIC", 562},
          {u"security_locking_BACKUP", 4321}}},
        {{"pre: a 7.2 dataset on a newer device matches",
          u"__QMX__pre_download",
          {{u"instr_and_softw_no_ENUM", I{6572}},
           {u"instr_and_softw_no_DIAGNOSTIC", I{6580}},
           {u"security_locking_DIAGNOSTIC", I{0}}},
          {},
          {},
          0,
          join({kDownloadHandling, readVersion(6572),
                {"GetLongValue(instr_and_softw_no_DIAGNOSTIC)=6580",
                 "SetIntegerValue(instr_and_softw_no_ENUM, 6572)"},
                unlock(0, 562)})},
         {{u"__QMX__abort_process", 0}}},
        {{"pre: an unknown dataset version never reads the device's number",
          u"__QMX__pre_download",
          {{u"instr_and_softw_no_ENUM", I{5}},
           {u"instr_and_softw_no_DIAGNOSTIC", I{6572}},
           {u"security_locking_DIAGNOSTIC", I{0}}},
          {},
          {},
          0,
          join({kDownloadHandling, readVersion(5), {"SetIntegerValue(instr_and_softw_no_ENUM, 5)"},
                unlock(0, 562)})},
         {{u"__QMX__abort_process", 0}}},
        {{"pre: the unlock code is the component's setting",
          u"__QMX__pre_download",
          {{u"instr_and_softw_no_ENUM", I{6571}},
           {u"instr_and_softw_no_DIAGNOSTIC", I{6571}},
           {u"security_locking_DIAGNOSTIC", I{17}}},
          {},
          {},
          0,
          join({kDownloadHandling, readVersion(6571),
                {"GetLongValue(instr_and_softw_no_DIAGNOSTIC)=6571",
                 "SetIntegerValue(instr_and_softw_no_ENUM, 6571)"},
                unlock(17, 1234)})},
         {{u"security_locking", 1234}, {u"security_locking_DIAGNOSTIC", 1234}},
         dd::Settings{1234}},
        {{"post: the saved locking code is written back",
          u"__QMX__post_download",
          {{u"security_locking_BACKUP", I{4321}}, {u"security_locking", I{562}}},
          {},
          {},
          0,
          join({kDownloadHandling,
                {"GetLongValue(security_locking_BACKUP)=4321",
                 "SetLongValue(security_locking, 4321)",
                 "SetIntegerValue(variable_array_index, 153)", "SendTransaction(145, 1)?",
                 "SaveValues"}})},
         {{u"security_locking", 4321}}},
        {{"upload: the software number is mapped as after a read",
          u"__QMX__post_upload",
          {{u"instr_and_softw_no", I{6571}}},
          {},
          {},
          0,
          {"GetLongValue(instr_and_softw_no)=6571", "GetLongValue(instr_and_softw_no)=6571",
           "SetIntegerValue(instr_and_softw_no_ENUM, 6571)", "SaveValues"}},
         {{u"instr_and_softw_no_ENUM", 6571}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Every row names itself, so a failure shows which hook and which case it came from.
        SCOPED_TRACE(c.scenario.title);
        // The settings go to play together with the scenario, so the unlock code reaches the hook
        // through them.
        const auto run = play(c.scenario, c.settings);
        EXPECT_EQ(services(run->host), c.scenario.expected);
        // Checks that the hook's writes leave the stated values behind, for example BACKUP holding
        // 4321 and the locking value 562 after an unlock of 4321.
        for (const auto& [variable, value] : c.after) {
            // A row that lists a variable with an unchanged value, such as 5 or 77, checks that
            // the hook never wrote to it.
            EXPECT_EQ(run->host.value(variable).number(), value) << host::toUtf8(variable);
        }
    }
}

// On a version mismatch the only device exchange is the version read; no unlock or locking write
// is sent.
TEST(DownloadHooks, AMismatchWritesNothingToTheDeviceAfterTheRead) {
    // clang-format off
    const auto run = play({"", u"__QMX__pre_download",
                           {{u"instr_and_softw_no_ENUM", I{6571}},
                            {u"instr_and_softw_no_DIAGNOSTIC", I{6572}}},
                           {}, {}, 0, {}});
    // clang-format on
    const auto& sends = run->host.methodLog().sends;
    // One send only: the version read with command 144 and transaction 3.
    ASSERT_EQ(sends.size(), 1U);
    EXPECT_EQ(sends[0].command, 144);
    EXPECT_EQ(sends[0].transaction, std::optional<std::int16_t>(3));
    // A mismatch leaves 2 in __QMX__abort_process.
    EXPECT_EQ(run->host.value(u"__QMX__abort_process").number(), 2);
}

// An ENUM value of 72107 must raise host::Error instead of being stored in wrapped form.
TEST(DownloadHooks, ADatasetVersionBeyondAnIntegerFailsInsteadOfWrappingAround) {
    methods_test::MethodRunner run;
    run.host.setValue(u"instr_and_softw_no_ENUM", I{72107});
    EXPECT_THROW(run(u"__QMX__pre_download"), host::Error);
    // The failure comes after the version read, so exactly that one send is logged and nothing is
    // written after it.
    EXPECT_EQ(run.host.methodLog().sends.size(), 1U) << "nothing written after the failure";
}

// The reset sets its four handling calls, then sends command 38, and shows a response code only
// when the device returns one.
TEST(ResetConfigurationChangedFlag, SendsCommand38AndShowsAResponseCode) {
    const std::vector<std::string> frame = {
        "SetResponseCodeHandling(0)", "SetNoDeviceHandling(0)", "SetCommStatusHandling(255, 0)",
        "SetDeviceStatusHandling(255, 0)", "Send(38, ByteArray#1)?"};
    // Without a response code the trace ends at the send.
    EXPECT_EQ(services(play({"", u"__QMX__ResetCCFMethod", {}, {}, {}, 0, {}})->host), frame);
    // A response code of 16 for command 38 adds exactly one display call after the send.
    EXPECT_EQ(services(play({"", u"__QMX__ResetCCFMethod", {}, {}, {{38, 16}}, 0, {}})->host),
              join({frame, {"DisplayResponseStatus(38, 16)?"}}));
}

} // namespace
