// The calibration bodies: service sequences under scripted answers, and their texts.
#include <gtest/gtest.h>

#include "tests/methods/method_trace.h"

namespace {

using methods_test::join;
using methods_test::play;
using methods_test::promptTexts;
using methods_test::Scenario;
using methods_test::services;

// Shorthands for the rows below.
std::string index(int n) {
    // Builds the trace entry for setting variable_array_index to n, which the bodies do before
    // each read or write; index(151), for example, yields "SetIntegerValue(variable_array_index,
    // 151)".
    return "SetIntegerValue(variable_array_index, " + std::to_string(n) + ")";
}
// kRead and kWrite differ only in the command number, 144 against 145, and the response-code pairs
// in the rows, such as {144, 8} or {145, 7}, refer to these same command numbers.
const std::string kRead = "Send(144, ByteArray#1)?";
const std::string kWrite = "Send(145, ByteArray#1)?";
// Closes every trace whose row gives a nonzero abort point; rows with 0 there run to their end and
// never contain it.
const std::vector<std::string> kAborted = {"AbortMethods", "AbortMethods"};

// The entry methods' first steps up to their own value.
const std::vector<std::string> kStablePressure = {
    "SetResponseCodeHandling(0)",   "DictionaryString()",
    "SetLocals(Collection#1)",      "Acknowledge(0)?",
    "VariableId(damped_pressure)?", "VariableId(pressure_unit)?",
};

// Each row gives a title, the method, preset values, scripted answers, response codes per command,
// the checked service at which the script aborts (0 for none) and the full expected trace; entries
// ending in "?" are the checked services, counted from 1, so in the first row the 11th of them is
// the fifth kRead, the one after index(151).
TEST(CalibrationBodies, FollowTheirStepsUnderScriptedAnswers) {
    // In the range points a list answer of 0 sets the value (Send 43 or 36 follows), and any other
    // answer, such as 1, 2 or -1, repeats the read with the next Collection number; the entry
    // methods assign the scripted value and write it, and the zero correction alone reads back
    // indices 150, 116 and 117 unless its write returns a response code.
    const Scenario cases[] = {
        {"range point: read new value, then set, then aborted at the next read",
         u"automatic_bias",                                                                                              {},
         {1, 0},
         {},
         11, join({{"SetResponseCodeHandling(0)", "VariableId(damped_pressure)?",
                "VariableId(pressure_unit)?"},
               {index(151), kRead, "SetLocals(Collection#1)", "SelectFromList(ids)=1?"},
               {index(151), kRead, "SetLocals(Collection#2)", "SelectFromList(ids)=0?"},
               {"Send(43, ByteArray#1)?", index(5), kRead, index(1), kRead, index(2), kRead},
               {index(151), kRead},
               kAborted})                                                                    },
        {"range point: answers other than 0 read again; response codes are shown",
         u"automatic_20mA",                                                                                              {},
         {2, -1, 0},
         {{36, 16}, {144, 8}},
         15, join({{"SetResponseCodeHandling(0)", "VariableId(bias_damped_pressure)?",
                "VariableId(pressure_unit)?"},
               // The response of the read before the prompt is not examined.
               {index(152), kRead, "SetLocals(Collection#1)", "SelectFromList(ids)=2?"},
               {index(152), kRead, "SetLocals(Collection#2)", "SelectFromList(ids)=-1?"},
               {index(152), kRead, "SetLocals(Collection#3)", "SelectFromList(ids)=0?"},
               {"Send(36, ByteArray#1)?", "DisplayResponseStatus(36, 16)?"},
               {index(1), kRead, "DisplayResponseStatus(144, 8)?"},
               {index(2), kRead, "DisplayResponseStatus(144, 8)?"},
               {index(152), kRead},
               kAborted})                                                                    },
        {"zero correction accepted: written, then three read-backs",
         u"automatic_zero_correction",                                                                                   {{u"zero_correction", 0.5F}},
         {1.5},
         {},
         0,  join({kStablePressure,
               {"FloatValue(zero_correction)=0.5", index(151), kRead, "SetLocals(Collection#2)",
                "GetLocalVariableValue(ids, &1.5)=0?", "AssignFloat(zero_correction, 1.5)",
                index(149), kWrite, index(150), kRead, index(116), kRead, index(117), kRead}})},
        {"zero correction: a response code of the write ends it without read-backs",
         u"automatic_zero_correction",                                                                                   {{u"zero_correction", 0.5F}},
         {1.5},
         {{145, 7}},
         0,  join({kStablePressure,
               {"FloatValue(zero_correction)=0.5", index(151), kRead, "SetLocals(Collection#2)",
                "GetLocalVariableValue(ids, &1.5)=0?", "AssignFloat(zero_correction, 1.5)",
                index(149), kWrite, "DisplayResponseStatus(145, 7)?"}})                       },
        {"low trim on a 7.0 device: prompt with values after reading the pressure",
         u"automatic_low_sensor_cal",                                                                                    {{u"low_sensor_cal", 2.0F}, {u"instr_and_softw_no", std::int32_t{6570}}},
         {2.5},
         {},
         0,  join({kStablePressure,
               {"FloatValue(low_sensor_cal)=2", "GetIntegerValue(instr_and_softw_no)=6570",
                index(151), kRead, "SetLocals(Collection#2)", "GetLocalVariableValue(ids, &2.5)=0?",
                "AssignFloat(low_sensor_cal, 2.5)", index(116), kWrite}})                     },
        {"high trim on a 7.1 device: prompt without values after reading index 55; the "
         "response of the write is shown",                                        u"automatic_high_sensor_cal",
         {{u"high_sensor_cal", 9.0F}, {u"instr_and_softw_no", std::int32_t{6571}}},
         {8.5},
         {{145, 3}},
         0,  join({kStablePressure,
               {"FloatValue(high_sensor_cal)=9", "GetIntegerValue(instr_and_softw_no)=6571",
                index(55), kRead, "SetLocals(Collection#2)", "GetLocalVariableValue(ids, &8.5)=0?",
                "AssignFloat(high_sensor_cal, 8.5)", index(117), kWrite,
                "DisplayResponseStatus(145, 3)?"}})                                           },
        {"an abort at the acknowledgement ends an entry method before any id is obtained",
         u"automatic_low_sensor_cal",                                                                                    {},
         {},
         {},
         1,  join({{"SetResponseCodeHandling(0)", "DictionaryString()", "SetLocals(Collection#1)",
                "Acknowledge(0)?"},
               kAborted})                                                                     },
    };
    // Every row runs in a fresh play so that scripted answers and response codes never carry over
    // from one row to the next.
    for (const auto& c : cases) {
        // Names the failing row in the test output, since all seven rows share one loop and one
        // assertion.
        SCOPED_TRACE(c.title);
        // The returned run keeps its host alive so that the recorded services can still be read
        // after the method has finished.
        const auto run = play(c);
        // Compares the whole ordered service list, so a step that is added, dropped or reordered
        // fails the row, not only a wrong final value.
        EXPECT_EQ(services(run->host), c.expected);
    }
}

// A local-value result of 1 stands for a cancelled entry; each of the three entry methods must
// stop at that prompt without assigning the value or writing it to the device.
TEST(CalibrationBodies, ACancelledEntryAssignsAndWritesNothing) {
    for (const std::u16string method : {u"automatic_zero_correction", u"automatic_low_sensor_cal",
                                        u"automatic_high_sensor_cal"}) {
        SCOPED_TRACE(host::toUtf8(method));
        methods_test::MethodRunner run;
        // Makes GetLocalVariableValue answer 1, so the scripted 4.0 is never taken over as the
        // entered value.
        run.host.script().localValueResult = 1;
        run.host.script().answers = {4.0};
        run(method);
        const auto trace = services(run.host);
        ASSERT_FALSE(trace.empty());
        // The cancel must be the very last service: no AssignFloat and no write follow it, and the
        // value shown is 0 instead of the scripted 4.0.
        EXPECT_EQ(trace.back(), "GetLocalVariableValue(ids, &0)=1?");
        // The single send is the pressure read that precedes the prompt, index 151 or 55 depending
        // on the method and software number.
        EXPECT_TRUE(run.host.methodLog().sends.size() == 1U) << "only the read before the prompt";
    }
}

// A line of a handheld display: the text padded with blanks to 21 characters.
std::u16string line21(std::u16string_view text) {
    // Cuts the text to at most 21 characters first, so the padding count cannot go below zero;
    // "LOW SENSOR TRIM" has 15 characters and therefore gets 6 blanks appended.
    std::u16string line(text.substr(0, 21));
    line.append(21 - line.size(), u' ');
    return line;
}

// Runs each method until its prompt and compares every text it showed, so the wording, padding and
// language sections are checked exactly as the device description gives them.
TEST(CalibrationTexts, PromptsAndChoicesAreTheDevicesOwn) {
    // The "|049" marker separates the English section from the German one, and %{0} and %{1} are
    // the placeholders for the value and its unit.
    const std::u16string applied = u"Current applied process value:       >%{0} %{1}"
                                   u"|049Jetzt anliegender Prozesswert:       >%{0} %{1}";
    const std::u16string stable = u"Press OK when pressure is stable"
                                  u"|fr|Appuyer sur OK quand la pression est stable."
                                  u"|de|OK drücken wenn Druck stabil beaufschlagt."
                                  u"|kt|aturyokuga annteisitara .b.OK.e.wo ositekudasai";
    // Two word groups padded to a display line each, in both sections.
    const auto entryPrompt = [](const std::u16string& title) {
        // "DAMPED PRESSURE" has 15 characters and gets 6 blanks, "GEDÄMPFTER DRUCK" has 16 and
        // gets 5, so each title and word group fills one 21-character line before the value
        // placeholders follow.
        return line21(title)
            .append(line21(u"DAMPED PRESSURE"))
            .append(u">%{0} %{1}|049")
            .append(line21(title))
            .append(line21(u"GEDÄMPFTER DRUCK"))
            .append(u">%{0} %{1}");
    };
    // One row per method and software number; the same method can appear twice when the prompt
    // differs between device versions.
    struct Case {
        std::u16string method;
        std::int32_t softwareNumber; // 0 for the range points
        std::vector<std::u16string> texts;
    };
    // The range points show the applied-value prompt and then their choice list; the entry methods
    // show the multilingual stable text, then its English part alone, then the value prompt, which
    // on 6572 has no placeholders and only three blanks after the title.
    const Case cases[] = {
        {u"automatic_4mA",
         0,    {applied, u"Set as 4 mA value;Read new value|049Als 4 mA setzen;Wert neu einlesen"}      },
        {u"automatic_20mA",
         0,    {applied, u"Set as 20 mA value;Read new value|049Als 20 mA setzen;Wert neu einlesen"}    },
        {u"automatic_bias",
         0,    {applied, u"Set as bias value;Read new value|049Als BIAS-Druck setzen;Wert neu einlesen"}},
        {u"automatic_zero_correction",
         6570, {stable, u"Press OK when pressure is stable", entryPrompt(u"ZERO CORRECTION")}           },
        {u"automatic_low_sensor_cal",
         6570, {stable, u"Press OK when pressure is stable", entryPrompt(u"LOW SENSOR TRIM")}           },
        {u"automatic_high_sensor_cal",
         6570, {stable, u"Press OK when pressure is stable", entryPrompt(u"HIGH SENSOR TRIM")}          },
        {u"automatic_high_sensor_cal",
         6572, {stable, u"Press OK when pressure is stable",
          u"HIGH SENSOR TRIM   DAMPED PRESSURE|049HIGH SENSOR TRIM   GEDÄMPFTER DRUCK"}  },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.method));
        methods_test::MethodRunner run;
        // Stores the software number before the run, because the entry methods read it with
        // GetIntegerValue before the prompt that depends on it.
        run.host.setValue(u"instr_and_softw_no", c.softwareNumber);
        // The range points are stopped at their prompt; the entry methods are cancelled there.
        run.host.script().abortAtCheckedService = c.softwareNumber == 0 ? 4 : 0;
        // Ends the entry methods at their value prompt the same way as in the cancel test, so no
        // write ever follows the texts being checked.
        run.host.script().localValueResult = 1;
        run(c.method);
        // The texts are compared in the order they were shown, as one list per method.
        EXPECT_EQ(promptTexts(run.host), c.texts);
    }
    // Pins the padding worked out by entryPrompt so that a change to line21 cannot pass unnoticed
    // in both the expected and the actual text.
    EXPECT_EQ(entryPrompt(u"LOW SENSOR TRIM"),
              u"LOW SENSOR TRIM      DAMPED PRESSURE      >%{0} %{1}"
              u"|049LOW SENSOR TRIM      GEDÄMPFTER DRUCK     >%{0} %{1}");
}

// Software number 6571 selects the low-trim prompt without values, whose German part must spell
// the word with Ä.
TEST(CalibrationTexts, TheLowTrimPromptWithoutValuesReadsGedaempfterInGerman) {
    methods_test::MethodRunner run;
    run.host.setValue(u"instr_and_softw_no", std::int32_t{6571});
    run.host.script().localValueResult = 1;
    run(u"automatic_low_sensor_cal");
    const auto texts = promptTexts(run.host);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(),
              u"LOW SENSOR TRIM   DAMPED PRESSURE|049LOW SENSOR TRIM   GEDÄMPFTER DRUCK");
    // Also requires that the character Ž appears nowhere in that text, which the equality check
    // above already implies but names directly.
    EXPECT_EQ(texts.back().find(u'Ž'), std::u16string::npos);
}

} // namespace
