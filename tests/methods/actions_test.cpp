// The variable actions: their service sequences and what they leave in the variables.
#include <gtest/gtest.h>

#include "tests/methods/method_trace.h"

namespace {

using methods_test::play;
using methods_test::Scenario;
using methods_test::services;

// A variable and the number it must hold once the scenario has run. The value is a double because
// it is compared with the host's number(), so integer and float variables are checked the same
// way, e.g. lin_units_edit 12 or display_at_20 21.
struct Outcome {
    std::u16string variable;
    double value;
};

// Each case plays one action against a fresh host and checks two things: the exact list of
// services the action called, and the values it left behind. A trace that matches but writes the
// wrong value still fails, and so does the reverse.
TEST(VariableActions, FollowTheirStepsAndKeepTheVariablesConsistent) {
    struct Case {
        Scenario scenario;
        // Only the variables listed here are checked; an empty list means the case checks the
        // trace alone.
        std::vector<Outcome> after;
    };
    // The three handling calls each table-point action makes before anything else, kept once so
    // tablePoint can put them in front of every such trace.
    const std::vector<std::string> tablePointHandling = {"SetResponseCodeHandling(0)",
                                                         "SetCommStatusHandling(255, 0)",
                                                         "SetDeviceStatusHandling(255, 0)"};
    // Builds the expected trace of a table-point action: the handling calls, the array index it
    // selects, one checked command 145 send, then whatever the case adds. For example,
    // tablePoint(57, {"DisplayResponseStatus(145, 65)?"}) gives six services, the last being the
    // status report caused by response code 65.
    const auto tablePoint = [&](int index, std::vector<std::string> tail) {
        // A copy, so each call starts from the unchanged shared prefix.
        std::vector<std::string> out = tablePointHandling;
        out.push_back("SetIntegerValue(variable_array_index, " + std::to_string(index) + ")");
        // The trailing "?" marks a checked service, one the body follows with a status read; this
        // is the same mark the abort tests count.
        out.emplace_back("Send(145, ByteArray#1)?");
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    using I = std::int32_t;
    // The scenario fields used here are, in order: a title, the action, the starting variable
    // values, the response codes per command, the checked service to abort at (0 runs to the end),
    // and the expected services. The number cases are worked through in their traces: an edit at 4
    // mA from 4 to 5 moves display_at_20 from 20 to 21, so the span stays 16. A locking edit to
    // 9999 is put back to the saved 321, while 562 is kept. A busy device that answers 32 is
    // aborted at its fourth check (Send, Delay, Send, Delay) and ends with the two AbortMethods
    // reads.
    const Case cases[] = {
        {{"table point 37", u"post_edit_37", {}, {}, {}, 0, tablePoint(55, {})},                       {}},
        {{"table point 38", u"post_edit_38", {}, {}, {}, 0, tablePoint(56, {})},                       {}},
        {{"table point 39 with a response code",
          u"post_edit_39",
          {},
          {},
          {{145, 65}},
          0,
          tablePoint(57, {"DisplayResponseStatus(145, 65)?"})},
         {}                                                                                              },
        {{"linear mode copies the pressure unit",
          u"post_edit_linearisation_mode",
          {{u"linearisation_mode", I{0}}, {u"pressure_unit_edit", I{12}}},
          {},
          {},
          0,
          {"GetIntegerValue(linearisation_mode)=0", "GetIntegerValue(pressure_unit_edit)=12",
           "SetIntegerValue(lin_units_edit, 12)", "SaveValues"}},
         {{u"lin_units_edit", 12}}                                                                       },
        {{"a level mode sets percent",
          u"post_edit_linearisation_mode",
          {{u"linearisation_mode", I{240}}},
          {},
          {},
          0,
          {"GetIntegerValue(linearisation_mode)=240", "SetIntegerValue(lin_units_edit, 57)",
           "SaveValues"}},
         {{u"lin_units_edit", 57}}                                                                       },
        {{"square root sets percent",
          u"post_edit_linearisation_mode",
          {{u"linearisation_mode", I{1}}},
          {},
          {},
          0,
          {"GetIntegerValue(linearisation_mode)=1", "SetIntegerValue(lin_units_edit, 57)",
           "SaveValues"}},
         {{u"lin_units_edit", 57}}                                                                       },
        {{"any other mode clears the unit",
          u"post_edit_linearisation_mode",
          {{u"linearisation_mode", I{2}}, {u"lin_units_edit", I{7}}},
          {},
          {},
          0,
          {"GetIntegerValue(linearisation_mode)=2", "SetIntegerValue(lin_units_edit, 0)",
           "SaveValues"}},
         {{u"lin_units_edit", 0}}                                                                        },
        {{"an edited pressure unit is copied while the units are not synchronised",
          u"post_edit_pressure_unit_edit",
          {{u"linearisation_mode", I{0}},
           {u"sync_units_edit", I{0}},
           {u"pressure_unit_edit", I{8}}},
          {},
          {},
          0,
          {"GetIntegerValue(linearisation_mode)=0", "GetIntegerValue(sync_units_edit)=0",
           "AssignVariable(lin_units_edit, pressure_unit_edit)", "SaveValues"}},
         {{u"lin_units_edit", 8}}                                                                        },
        {{"an edited linearisation unit is copied back",
          u"post_edit_lin_units_edit",
          {{u"linearisation_mode", I{0}}, {u"sync_units_edit", I{0}}, {u"lin_units_edit", I{9}}},
          {},
          {},
          0,
          {"GetIntegerValue(linearisation_mode)=0", "GetIntegerValue(sync_units_edit)=0",
           "AssignVariable(pressure_unit_edit, lin_units_edit)", "SaveValues"}},
         {{u"pressure_unit_edit", 9}}                                                                    },
        {{"synchronised units are not copied and nothing is saved",
          u"post_edit_lin_units_edit",
          {{u"linearisation_mode", I{0}},
           {u"sync_units_edit", I{1}},
           {u"lin_units_edit", I{9}},
           {u"pressure_unit_edit", I{5}}},
          {},
          {},
          0,
          {"GetIntegerValue(linearisation_mode)=0", "GetIntegerValue(sync_units_edit)=1"}},
         {{u"pressure_unit_edit", 5}}                                                                    },
        {{"nor in a non-linear mode",
          u"post_edit_pressure_unit_edit",
          {{u"linearisation_mode", I{241}}, {u"sync_units_edit", I{0}}},
          {},
          {},
          0,
          {"GetIntegerValue(linearisation_mode)=241", "GetIntegerValue(sync_units_edit)=0"}},
         {}                                                                                              },
        {{"reading a unit synchronises the units",
          u"post_read_pressure_unit_edit",
          {},
          {},
          {},
          0,
          {"SetIntegerValue(sync_units_edit, 1)"}},
         {{u"sync_units_edit", 1}}                                                                       },
        {{"reading the other unit as well",
          u"post_read_lin_units_edit",
          {},
          {},
          {},
          0,
          {"SetIntegerValue(sync_units_edit, 1)"}},
         {{u"sync_units_edit", 1}}                                                                       },
        {{"software number below 7.1",
          u"postread_instr_and_softw_no",
          {{u"instr_and_softw_no", I{6570}}},
          {},
          {},
          0,
          {"GetLongValue(instr_and_softw_no)=6570", "SetIntegerValue(instr_and_softw_no_ENUM, 0)",
           "SaveValues"}},
         {{u"instr_and_softw_no_ENUM", 0}}                                                               },
        {{"software number 7.1: the value is read again",
          u"postread_instr_and_softw_no",
          {{u"instr_and_softw_no", I{6571}}},
          {},
          {},
          0,
          {"GetLongValue(instr_and_softw_no)=6571", "GetLongValue(instr_and_softw_no)=6571",
           "SetIntegerValue(instr_and_softw_no_ENUM, 6571)", "SaveValues"}},
         {{u"instr_and_softw_no_ENUM", 6571}}                                                            },
        {{"software number 7.2 and above",
          u"postread_instr_and_softw_no",
          {{u"instr_and_softw_no", I{7003}}},
          {},
          {},
          0,
          {"GetLongValue(instr_and_softw_no)=7003", "GetLongValue(instr_and_softw_no)=7003",
           "SetIntegerValue(instr_and_softw_no_ENUM, 6572)", "SaveValues"}},
         {{u"instr_and_softw_no_ENUM", 6572}}                                                            },
        {{"the locking code is kept before an edit",
          u"preedit_security_locking",
          {{u"security_locking", I{321}}},
          {},
          {},
          0,
          {"AssignVariable(security_locking_BACKUP, security_locking)", "SaveValues"}},
         {{u"security_locking_BACKUP", 321}}                                                             },
        {{"an edit to the write-protected state is taken back",
          u"postedit_security_locking",
          {{u"security_locking", I{9999}}, {u"security_locking_BACKUP", I{321}}},
          {},
          {},
          0,
          {"GetLongValue(security_locking)=9999",
           "AssignVariable(security_locking, security_locking_BACKUP)", "SaveValues"}},
         {{u"security_locking", 321}}                                                                    },
        {{"any other edit stays",
          u"postedit_security_locking",
          {{u"security_locking", I{562}}, {u"security_locking_BACKUP", I{321}}},
          {},
          {},
          0,
          {"GetLongValue(security_locking)=562", "SaveValues"}},
         {{u"security_locking", 562}}                                                                    },
        {{"the display value at 4 mA is kept before an edit",
          u"pre_edit_display_at_04_OFFLINE",
          {{u"display_at_04_OFFLINE", 4.0F}},
          {},
          {},
          0,
          {"AssignVariable(display_at_04_BACKUP, display_at_04_OFFLINE)", "SaveValues"}},
         {{u"display_at_04_BACKUP", 4}}                                                                  },
        {{"the display value at 20 mA follows an edit at 4 mA",
          u"post_edit_display_at_04_OFFLINE",
          {{u"display_at_04_BACKUP", 4.0F},
           {u"display_at_20", 20.0F},
           {u"display_at_04_OFFLINE", 5.0F}},
          {},
          {},
          0,
          {"GetFloatValue(display_at_04_BACKUP)=4", "GetFloatValue(display_at_20)=20",
           "GetFloatValue(display_at_04_OFFLINE)=5", "SetFloatValue(display_at_20, 21)",
           "SaveValues"}},
         {{u"display_at_20", 21}}                                                                        },
        {{"a device that answers the reset read with 0 ends the wait at once",
          u"method_actualize_default_values",
          {},
          {},
          {},
          0,
          {"SetResponseCodeHandling(0)", "SetIntegerValue(variable_array_index, 41)",
           "Send(144, ByteArray#1)?"}},
         {}                                                                                              },
        {{"a busy device is polled every eight seconds until aborted",
          u"method_actualize_default_values",
          {},
          {},
          {{144, 32}},
          4,
          {"SetResponseCodeHandling(0)", "SetIntegerValue(variable_array_index, 41)",
           "Send(144, ByteArray#1)?", "SetLocals(Collection#1)", "Delay(8, 0)?",
           "Send(144, ByteArray#1)?", "SetLocals(Collection#2)", "Delay(8, 0)?", "AbortMethods",
           "AbortMethods"}},
         {}                                                                                              },
    };
    // The cases share no state: play builds a new runner for each one, so values set by one case
    // cannot leak into the next.
    for (const auto& c : cases) {
        // Failures are labelled with the case title, because a single loop runs all the cases.
        SCOPED_TRACE(c.scenario.title);
        const auto run = play(c.scenario);
        // The comparison is exact, so an extra or missing call fails the case. This includes
        // SaveValues, whose absence is what the synchronised-units case relies on.
        EXPECT_EQ(services(run->host), c.scenario.expected);
        for (const auto& [variable, value] : c.after) {
            // Both sides are compared as doubles, and the variable's name is printed so that a
            // failing outcome can be told apart within a case.
            EXPECT_EQ(run->host.value(variable).number(), value) << host::toUtf8(variable);
        }
    }
}

// The wait for a reset shows a message on each delay. The text is compared whole, as the action
// passes it, with both parts on either side of the separator.
TEST(VariableActions, TheResetWaitShowsItsMessage) {
    // Response code 32 keeps the device busy, and aborting at check 2 stops the run right after
    // the first Delay, since Send(144) is check 1 and Delay is check 2. So exactly one prompt text
    // is recorded. The expected trace is left empty because this test looks only at the prompts.
    const auto run = play({"", u"method_actualize_default_values", {}, {}, {{144, 32}}, 2, {}});
    EXPECT_EQ(methods_test::promptTexts(run->host),
              std::vector<std::u16string>{u"Device reset...|049Gerät wird zurückgesetzt..."});
}

} // namespace
