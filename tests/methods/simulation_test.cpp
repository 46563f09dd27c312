// The current simulation, the readouts and their abort methods.
#include <gtest/gtest.h>

#include "tests/methods/method_trace.h"

namespace {

using methods_test::join;
using methods_test::MethodRunner;
using methods_test::play;
using methods_test::promptTexts;
using methods_test::Scenario;
using methods_test::services;

const std::vector<std::string> kHandling = {"SetResponseCodeHandling(0)",
                                            "SetCommStatusHandling(255, 0)",
                                            "SetDeviceStatusHandling(255, 0)"};

TEST(SimulationBodies, AFailingFirstWriteRemovesTheAbortMethodBeforeShowingTheResponse) {
    const auto run = play({"", u"sim_current", {}, {}, {{145, 4}}, 0, {}});
    EXPECT_EQ(services(run->host),
              join({
                  kHandling,
                  {"AddAbortMethod(abort_simulation)", "AssignInteger(switch_sim, 1)",
                    "SetIntegerValue(variable_array_index, 113)", "Send(145, ByteArray#1)?",
                    "RemoveAbortMethod(abort_simulation)", "DisplayResponseStatus(145, 4)?"}
    }));
    EXPECT_TRUE(run->host.methodLog().prompts.empty());
}

TEST(SimulationBodies, AbortSimulationSwitchesOffAndShowsAFailedWrite) {
    // Aborted at its first prompt; abort_simulation's write fails and is shown, as an abort
    // method it runs to its end.
    const auto run = play({"", u"sim_current", {}, {}, {{145, 0}}, 2, {}});
    EXPECT_EQ(services(run->host, "MethodContext#2"),
              join({
                  kHandling,
                  {"AssignInteger(switch_sim, 0)", "SetIntegerValue(variable_array_index, 113)",
                    "Send(145, ByteArray#2)?"}
    }));
    EXPECT_EQ(run->host.value(u"switch_sim").number(), 0);

    MethodRunner failing;
    failing.host.script().responseCodes[145] = 6;
    failing.host.script().abortAtCheckedService = 1;
    failing(u"abort_simulation", dd::kTrue);
    EXPECT_EQ(services(failing.host).back(), "DisplayResponseStatus(145, 6)?");
}

TEST(ReadoutBodies, ReadTheirIndexAndShowTheValueUntilAborted) {
    struct Case {
        std::u16string method;
        std::vector<std::string> ids;
        int index;
    };
    const Case cases[] = {
        {u"last_diag_meth",       {"VariableId(last_diagnostic)?"},                33},
        {u"int_count_high_meth",  {"VariableId(int_count_high)?"},                 37},
        {u"sensor_pres_min_meth",
         {"VariableId(sensor_pressure_min)?", "VariableId(pressure_unit)?"},
         35                                                                          },
        {u"sensor_pres_max_meth",
         {"VariableId(sensor_pressure_max)?", "VariableId(pressure_unit)?"},
         36                                                                          },
        {u"temp_value_min_meth",
         {"VariableId(temperature_value_min)?", "VariableId(temperature_units)?"},
         39                                                                          },
        {u"temp_value_max_meth",
         {"VariableId(temperature_value_max)?", "VariableId(temperature_units)?"},
         40                                                                          },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.method));
        // Two passes of the loop, then the abort at the second prompt; "No" in abort_dynamic.
        const int checks = static_cast<int>(c.ids.size()) + 4;
        const auto run = play({"", c.method, {}, {1}, {}, checks, {}});
        const std::string index =
            "SetIntegerValue(variable_array_index, " + std::to_string(c.index) + ")";
        EXPECT_EQ(services(run->host),
                  join({
                      kHandling,
                      {"AddAbortMethod(abort_dynamic)"},
                      c.ids,
                      { index, "Send(144, ByteArray#1)?", "SetLocals(Collection#1)",
                        "Delay(3, ids)?", "Send(144, ByteArray#1)?", "SetLocals(Collection#2)",
                        "Delay(3, ids)?", "AbortMethods", "AbortMethods"}
        }));
        // abort_dynamic asked and, answered "No", wrote nothing.
        EXPECT_EQ(services(run->host, "MethodContext#2"),
                  join({
                      kHandling, {"SetLocals(Collection#3)", "SelectFromList(0)=1?"}
        }));
    }
}

TEST(ReadoutBodies, AnsweringYesWritesTheValueBackAtTheReadoutsIndex) {
    MethodRunner run;
    run.host.script().answers = {0};
    run.host.script().responseCodes[145] = 2;
    run.host.script().abortAtCheckedService = 4;
    run(u"sensor_pres_max_meth");
    EXPECT_EQ(services(run.host, "MethodContext#2"),
              join({
                  kHandling,
                  {"SetLocals(Collection#2)", "SelectFromList(0)=0?", "Send(145, ByteArray#2)?",
                    "DisplayResponseStatus(145, 2)?"}
    }));
    // The write carries the index the readout left: nothing assigned it in between.
    EXPECT_EQ(run.host.value(u"variable_array_index").number(), 36);
}

TEST(SimulationTexts, PromptsAreTheDevicesOwn) {
    struct Case {
        std::u16string method;
        int abortAt;
        std::vector<std::u16string> texts;
    };
    const std::u16string reset = u"Reset value?|049Wert zuruecksetzen?";
    const std::u16string yesNo = u"Yes;No|049Ja;Nein";
    const Case cases[] = {
        {u"sim_current",          2, {u"SIM. CURRENT|049SIM. STROMAUSGANG"}                                              },
        {u"last_diag_meth",
         3,                          {u"LAST DIAGNOSTIC      >%{0}|049LETZT. DIAGN. CODE   >%{0}", reset, yesNo}         },
        {u"int_count_high_meth",
         3,                          {u"INT. COUNTER HIGH     %{0}|049INT. ZAEHLER HIGH     %{0}", reset, yesNo}         },
        {u"sensor_pres_min_meth",
         4,                          {u"PEAK HOLD P MIN        >%{0} %{1}|049SCHLEPPZ. P MIN           >%{0} %{1}", reset,
          yesNo}                                                                                              },
        {u"sensor_pres_max_meth",
         4,                          {u"PEAK HOLD P MAX        >%{0} %{1}|049SCHLEPPZ. P MAX           >%{0} %{1}", reset,
          yesNo}                                                                                              },
        {u"temp_value_min_meth",
         4,                          {u"PEAK HOLD T MIN     >%{0} %{1}|049SCHLEPPZ. T MIN      >%{0} %{1}", reset, yesNo}},
        {u"temp_value_max_meth",
         4,                          {u"PEAK HOLD T MAX     >%{0} %{1}|049SCHLEPPZ. T MAX      >%{0} %{1}", reset, yesNo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.method));
        const auto run = play({"", c.method, {}, {1}, {}, c.abortAt, {}});
        EXPECT_EQ(promptTexts(run->host), c.texts);
    }
}

} // namespace
