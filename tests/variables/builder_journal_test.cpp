// The host calls of the common builder, in order, for one variable of each type.
#include <gtest/gtest.h>

#include "tests/variables/variable_fixture.h"

namespace variables_test {
namespace {

using Lines = std::vector<std::string>;

// Takes the left list by value and appends the right one, so expected journals can be written as a
// chain of pieces.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Classes.Flag(0..12) cleared, then the given codes set.
Lines classes(std::initializer_list<int> set) {
    // Yields 1 + 13 + set.size() lines: the fetch of ClassSet#1, a False line for each code 0 to
    // 12, then a True line for each given code in the order given; classes({8}), for example, is
    // 15 lines long.
    Lines out{"Variable#1.Classes->ClassSet#1"};
    for (int c = 0; c <= 12; ++c) {
        out.push_back("ClassSet#1.Flag[I4:" + std::to_string(c) + "]=False");
    }
    for (int c : set) {
        out.push_back("ClassSet#1.Flag[I4:" + std::to_string(c) + "]=True");
    }
    return out;
}

// Both flags are cleared first; the read flag (index 1) is raised before the write flag (index 0)
// when both are given.
Lines handling(bool read, bool write) {
    Lines out{"Variable#1.Handling[I4:0]=False", "Variable#1.Handling[I4:1]=False"};
    if (read) {
        out.emplace_back("Variable#1.Handling[I4:1]=True");
    }
    if (write) {
        out.emplace_back("Variable#1.Handling[I4:0]=True");
    }
    return out;
}

// ScalingFactor, the "%G" defaults and RangeCount of FLOAT and UNSIGNED_INTEGER types.
Lines numericDefaults(int rangeCount) {
    // The "%G" formats written here come before any format of the row's own, which later lines may
    // overwrite.
    return {"VariableType#1.ScalingFactor=I2:1", R"(VariableType#1.DisplayFormat="%G")",
            R"(VariableType#1.EditFormat="%G")",
            "VariableType#1.RangeCount=I2:" + std::to_string(rangeCount)};
}

// Adds nothing to VariableTest; it only gives these tests a suite name of their own.
class BuilderJournal : public VariableTest {};

TEST_F(BuilderJournal, UnsignedIntegerEndsWithOnlyTheWriteFlagSetAndAMaximum) {
    // Lines{} contributes nothing. The formats appear twice because numericDefaults writes "%G"
    // and the row then writes "%G" again, and the only bound is a maximum of 15 under key 0.
    const Lines expected =
        Lines{R"(Variable#1.Label="Poll addr|fr|Adresse|de|Aufrufadresse|kt|po-ru adoresu")"} +
        Lines{} + classes({7}) + handling(false, true) +
        Lines{"Variable#1.Type->VariableType#1", "VariableType#1.TypeCode=I4:3",
              "VariableType#1.Size=I2:1"} +
        numericDefaults(0) +
        Lines{R"(VariableType#1.DisplayFormat="%G")", R"(VariableType#1.EditFormat="%G")",
              "VariableType#1.MaxValue[I4:0]=I2:15"};
    Lines actual = journalOf(u"polling_address");
    // At least three lines are needed before actual[1] is read and erased.
    ASSERT_GT(actual.size(), 2U);
    // The help line is checked on its first 32 characters only, up to the end of "Polling
    // Address", then erased so that the rest can be compared exactly.
    EXPECT_EQ(actual[1].substr(0, 32), R"(Variable#1.Help="Polling Address)");
    actual.erase(actual.begin() + 1);
    EXPECT_EQ(actual, expected);
    // After the journal, the flags must be write on and read off, as handling(false, true) wrote
    // them.
    EXPECT_EQ(variable(u"polling_address").handling, (substitute::FlagSet{
                                                         {0, true },
                                                         {1, false}
    }));
}

TEST_F(BuilderJournal, FloatGetsANewTypeFormatsAndUnit) {
    // A float assigns its type with ":=" where other kinds fetch it with "->", matching the fresh
    // type per compute in the Attributes test; it writes no size, and the row's "6.1f" overwrites
    // the default display format.
    const Lines expected =
        Lines{R"(Variable#1.Label="PERCENT RANGE|049PROZENT BEREICH")"} + classes({9}) +
        handling(true, false) +
        Lines{"Variable#1.Type:=VariableType#1", "VariableType#1.TypeCode=I4:0"} +
        numericDefaults(0) +
        Lines{R"(VariableType#1.DisplayFormat="6.1f")", R"(VariableType#1.EditFormat="%G")",
              R"(Variable#1.ConstantUnit="%")"};
    // The whole journal is compared here, from the label to the constant unit.
    EXPECT_EQ(journalOf(u"percent_range"), expected);
}

TEST_F(BuilderJournal, NumberedRangesGoMinimumFirstRangeByRange) {
    const Lines actual = journalOf(u"default_values");
    ASSERT_GE(actual.size(), 10U);
    // The last ten lines give the range count of 2, then each range's minimum before its maximum,
    // range 1 before range 2, and end with a one-item post-write action list.
    EXPECT_EQ(Lines(actual.end() - 10, actual.end()),
              (Lines{"VariableType#1.RangeCount=I2:2", R"(VariableType#1.DisplayFormat="4d")",
                     R"(VariableType#1.EditFormat="4d")", "VariableType#1.MinValue[I4:1]=I2:0",
                     "VariableType#1.MaxValue[I4:1]=I2:0", "VariableType#1.MinValue[I4:2]=I2:2",
                     "VariableType#1.MaxValue[I4:2]=I2:9999",
                     R"(ItemRef#1.Define("method_actualize_default_values", I4:4))",
                     "ItemList#1.Add(ItemRef#1, I4:1, I4:0)",
                     "Variable#1.PostWriteActions:=ItemList#1"}));
}

TEST_F(BuilderJournal, EnumerationSetsDefaultThenEachEntryInRowOrder) {
    const Lines actual = journalOf(u"burst_mode_select");
    // The last 12 lines are four type lines, then four lines per entry (value, description, help,
    // AddItem) for two entries; entry 1 (On) comes before entry 0 (Off), so the row's order wins
    // over value order.
    const Lines tail(actual.end() - 12, actual.end());
    EXPECT_EQ(tail, (Lines{"Variable#1.Type->VariableType#1", "VariableType#1.TypeCode=I4:4",
                           "VariableType#1.Size=I2:1", "VariableType#1.DefaultValue=I4:1",
                           "EnumItem#1.Value=I4:1",
                           R"(EnumItem#1.Description="On|fr|Marche|de|Ein|kt|.b.On.e.")",
                           R"(EnumItem#1.Help="")", "VariableType#1.AddItem(I4:1, EnumItem#1)",
                           "EnumItem#2.Value=I4:0",
                           R"(EnumItem#2.Description="Off|fr|Arrêt|de|Aus|kt|.b.Off.e.")",
                           R"(EnumItem#2.Help="")", "VariableType#1.AddItem(I4:0, EnumItem#2)"}));
}

TEST_F(BuilderJournal, StringAndDateSetTypeAndSizeOnly) {
    // A string writes type code 8 and size 8 as its last three lines.
    const Lines tag = journalOf(u"tag");
    EXPECT_EQ(Lines(tag.end() - 3, tag.end()),
              (Lines{"Variable#1.Type->VariableType#1", "VariableType#1.TypeCode=I4:8",
                     "VariableType#1.Size=I2:8"}));
    // No handling in the row: neither flag is touched.
    const Lines date = journalOf(u"date");
    const Lines expected =
        classes({8}) + Lines{"Variable#1.Type->VariableType#1", "VariableType#1.TypeCode=I4:11",
                             "VariableType#1.Size=I2:3"};
    // The 18 closing lines are the 15 of classes({8}) followed by the three type lines, so no
    // handling line can sit between them.
    EXPECT_EQ(Lines(date.end() - 18, date.end()), expected);
}

TEST_F(BuilderJournal, BitEnumerationBuildsEachBitsClassesBeforeAddingIt) {
    const Lines actual = journalOf(u"comm_status");
    // The search starts at the first type fetch, since the lines before it depend on label, help
    // and classes.
    const auto typeAt = std::find(actual.begin(), actual.end(), "Variable#1.Type->VariableType#1");
    ASSERT_NE(typeAt, actual.end());
    // These 14 lines are four type lines and the first bit item's ten lines: value 2, description,
    // help, empty actions and classes, then its status classes with flags 0 and 9.
    const Lines firstBit(typeAt, typeAt + 14);
    EXPECT_EQ(
        firstBit,
        (Lines{
            "Variable#1.Type->VariableType#1", "VariableType#1.TypeCode=I4:5",
            "VariableType#1.Size=I2:1", "VariableType#1.HighestBit=I4:64",
            "BitEnumItem#1.Value=I4:2",
            R"(BitEnumItem#1.Description="Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-")",
            R"(BitEnumItem#1.Help="")", "BitEnumItem#1.Actions:=Nothing",
            "BitEnumItem#1.Classes:=Nothing", "BitEnumItem#1.StatusClasses:=StatusClassSet#1",
            "BitEnumItem#1.StatusClasses->StatusClassSet#1",
            "StatusClassSet#1.OutputClasses:=OutputClassList#1", "StatusClassSet#1.Flag[I4:0]=True",
            "StatusClassSet#1.Flag[I4:9]=True"}));
    // The bit is added only after its status classes are complete, right after those 14 lines.
    EXPECT_EQ(*(typeAt + 14), "VariableType#1.AddBit(I4:2, BitEnumItem#1)");
    // The highest bit, 64, is added last, as the fifth bit item.
    EXPECT_EQ(actual.back(), "VariableType#1.AddBit(I4:64, BitEnumItem#5)");
}

TEST_F(BuilderJournal, OutputClassesCarryKindAndBothFlags) {
    const Lines actual = journalOf(u"device_status");
    // The search starts at the value line of bit item 4, which has bit value 8.
    const auto at = std::find(actual.begin(), actual.end(), "BitEnumItem#4.Value=I4:8");
    ASSERT_NE(at, actual.end());
    // Lines at + 7 to at + 13 build the output class (kind 2, flag 0 on, flag 1 off), add it to
    // its list and then add the bit; the six lines just after the value are not checked.
    EXPECT_EQ(
        Lines(at + 7, at + 14),
        (Lines{"StatusClassSet#4.OutputClasses:=OutputClassList#4", "OutputClass#4.OutputKind=I4:2",
               "OutputClass#4.Flag[I4:0]=True", "OutputClass#4.Flag[I4:1]=False",
               "StatusClassSet#4.OutputClasses->OutputClassList#4",
               "OutputClassList#4.Add(OutputClass#4)",
               "VariableType#1.AddBit(I4:8, BitEnumItem#4)"}));
}

TEST_F(BuilderJournal, ActionListsHoldOneMethodPutFirst) {
    const Lines actual = journalOf(u"pressure_unit_edit");
    ASSERT_GE(actual.size(), 6U);
    // Each action list holds a single method reference defined with I4:4 and added with (1, 0);
    // the post-edit list is finished and assigned before the post-read list is begun.
    EXPECT_EQ(
        Lines(actual.end() - 6, actual.end()),
        (Lines{R"(ItemRef#1.Define("post_edit_pressure_unit_edit", I4:4))",
               "ItemList#1.Add(ItemRef#1, I4:1, I4:0)", "Variable#1.PostEditActions:=ItemList#1",
               R"(ItemRef#2.Define("post_read_pressure_unit_edit", I4:4))",
               "ItemList#2.Add(ItemRef#2, I4:1, I4:0)", "Variable#1.PostReadActions:=ItemList#2"}));
}

TEST_F(BuilderJournal, CodeTableSetsNoLabelHelpOrHandling) {
    const Lines actual = journalOf(u"physical_signaling_codes");
    // Exactly the 15 class lines open the journal and the type fetch follows at index 15, so no
    // label, help or handling line is written for this variable.
    EXPECT_EQ(Lines(actual.begin(), actual.begin() + 15), classes({12}));
    EXPECT_EQ(actual[15], "Variable#1.Type->VariableType#1");
}

} // namespace
} // namespace variables_test
