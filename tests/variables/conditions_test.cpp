// Conditional definitions at their boundaries: each reads the device state at the moment of
// the call, so changing a value and computing again must change the definition.
#include <gtest/gtest.h>

#include "tests/variables/variable_fixture.h"

namespace variables_test {
namespace {

// Helpers that set the device state and read back one attribute per call; each one that reads an
// attribute computes the variable first.
class Conditions : public VariableTest {
  protected:
    // Sets the device's firmware and the chosen firmware entry; the tests below pass values on
    // either side of 6571 to each.
    void firmware(std::int32_t device, std::int32_t chosen) {
        set(u"instr_and_softw_no", device);
        set(u"instr_and_softw_no_ENUM", chosen);
    }
    // Computes the variable first, so the format reflects the values set just before; "?" marks a
    // type with no display format.
    std::u16string displayFormat(const std::u16string& name) {
        compute(name);
        return std::u16string(typeOf(name).displayFormat.value_or(u"?"));
    }
    // "<not set>" keeps an absent unit apart from an empty one, which the tests expect in several
    // cases.
    std::u16string unitOf(const std::u16string& name) {
        return std::u16string(compute(name).constantUnit.value_or(u"<not set>"));
    }
    // Fails the test if the read flag (index 1) is off and returns the write flag (index 0); at()
    // throws if the compute left either flag out.
    bool writable(const std::u16string& name) {
        auto& v = compute(name);
        EXPECT_TRUE(v.handling.at(1)) << utf8(name) << " is always readable";
        return v.handling.at(0);
    }
};

TEST_F(Conditions, MeasuredValueFormatFollowsFormat) {
    // Formats 1 to 4 give "7.Nf" with N decimals; 0 and any value outside 0 to 4, such as 9 or -1,
    // give "6.0f".
    const std::vector<std::pair<std::int32_t, std::u16string>> cases = {
        {0,  u"6.0f"},
        {1,  u"7.1f"},
        {2,  u"7.2f"},
        {3,  u"7.3f"},
        {4,  u"7.4f"},
        {9,  u"6.0f"},
        {-1, u"6.0f"}
    };
    for (const auto& [format, expected] : cases) {
        set(u"format", format);
        EXPECT_EQ(displayFormat(u"measured_parameter"), expected) << "format " << format;
        EXPECT_EQ(typeOf(u"measured_parameter").editFormat, u"%G");
    }
}

TEST_F(Conditions, LinearisedUnitsFollowTheMode) {
    struct Case {
        std::int32_t mode;
        std::size_t count;
        std::int32_t firstValue;
        std::u16string firstText;
        std::u16string lastText;
    };
    // Mode 0 lists pressure units from 8 (mbar), mode 1 lists 23 units from 57 (%), modes 240 to
    // 243 list 19 of them, or 18 for 240, and any other mode, such as 7 or 244, lists none.
    const std::vector<Case> cases = {
        {0,   19, 8,  u"mbar", u"inHg"   },
        {1,   23, 57, u"%",    u"Special"},
        {243, 19, 57, u"%",    u"Special"},
        {241, 19, 57, u"%",    u"Special"},
        {242, 19, 57, u"%",    u"Special"},
        {240, 18, 57, u"%",    u"Special"},
        {7,   0,  0,  u"",     u""       },
        {244, 0,  0,  u"",     u""       }
    };
    for (const auto& c : cases) {
        set(u"linearisation_mode", c.mode);
        for (const std::u16string name : {u"lin_units", u"lin_units_edit"}) {
            compute(name);
            const auto entries = entriesOf(name);
            ASSERT_EQ(entries.size(), c.count) << utf8(name) << " in mode " << c.mode;
            // front() and back() need at least one entry, so empty lists are checked by their
            // count alone.
            if (c.count != 0) {
                EXPECT_EQ(entries.front(), std::make_pair(c.firstValue, c.firstText));
                EXPECT_EQ(entries.back().second, c.lastText);
            }
        }
    }
    // The level list spells "i_gal", the volume list "igal".
    set(u"linearisation_mode", 241);
    compute(u"lin_units");
    // In mode 241 code 42 sits at index 13 and reads "i_gal"; in mode 240, whose list is one entry
    // shorter, it sits at index 12 and reads "igal".
    EXPECT_EQ(entriesOf(u"lin_units")[13], std::make_pair(42, std::u16string(u"i_gal")));
    set(u"linearisation_mode", 240);
    compute(u"lin_units");
    EXPECT_EQ(entriesOf(u"lin_units")[12], std::make_pair(42, std::u16string(u"igal")));
}

TEST_F(Conditions, DisplayValuesTakeTheUnitOfTheLinearisedValue) {
    struct Case {
        std::int32_t mode;
        std::int32_t unit;
        std::u16string expected;
    };
    // The unit comes from the mode's list entry for lin_units_edit: mode 243 gives "%" for any
    // unit, even 999; mode 0 with unit 19, or mode 240 with unit 45, gives an empty unit rather
    // than none.
    const std::vector<Case> cases = {
        {1,   19,  u"m3/h" },
        {0,   8,   u"mbar" },
        {0,   19,  u""     },
        {243, 19,  u"%"    },
        {243, 999, u"%"    },
        {5,   8,   u""     },
        {241, 45,  u"m"    },
        {242, 42,  u"i_gal"},
        {240, 42,  u"igal" },
        {240, 243, u"m3*10"},
        {240, 45,  u""     }
    };
    for (const auto& c : cases) {
        set(u"linearisation_mode", c.mode);
        set(u"lin_units_edit", c.unit);
        // The three display variables share the same rule, so each case is checked on all of them.
        for (const std::u16string name :
             {u"display_at_04", u"display_at_20", u"display_at_04_OFFLINE"}) {
            EXPECT_EQ(unitOf(name), c.expected)
                << utf8(name) << " mode " << c.mode << " unit " << c.unit;
        }
    }
}

TEST_F(Conditions, AlarmModesExtendOnlyAboveFirmware6571) {
    // Six alarm modes are offered when the device firmware or the chosen entry is above 6571; with
    // both at 6571 or below there are three.
    const std::vector<std::tuple<std::int32_t, std::int32_t, std::size_t>> cases = {
        {6571, 6571, 3},
        {6572, 6571, 6},
        {6571, 6572, 6},
        {6570, 0,    3},
        {7000, 7000, 6}
    };
    for (const auto& [device, chosen, count] : cases) {
        firmware(device, chosen);
        compute(u"alarm_selection_code_1");
        EXPECT_EQ(entriesOf(u"alarm_selection_code_1").size(), count) << device << "/" << chosen;
    }
    firmware(6572, 0);
    compute(u"alarm_selection_code_1");
    // The three added modes, 242, 241 and 240, follow the basic three in that order.
    EXPECT_EQ(valuesOf(u"alarm_selection_code_1"),
              (std::vector<std::int32_t>{1, 0, 2, 242, 241, 240}));
}

TEST_F(Conditions, OperatingModeTextsChangeFromFirmware6571) {
    // Mixed-case texts appear only when both firmware values are below 6571, as with 0 and 0; from
    // 6571 on, either value switches to upper case with LINEAR first and entry 1 moved to the end
    // as DISABLED.
    const std::vector<std::tuple<std::int32_t, std::int32_t, bool>> cases = {
        {6570, 6570, true },
        {6571, 6570, false},
        {6570, 6571, false},
        {0,    0,    true },
        {6572, 6572, false}
    };
    for (const auto& [device, chosen, mixedCase] : cases) {
        firmware(device, chosen);
        compute(u"linearisation_mode");
        const auto entries = entriesOf(u"linearisation_mode");
        ASSERT_EQ(entries.size(), 6U);
        if (mixedCase) {
            EXPECT_EQ(entries[1], std::make_pair(1, std::u16string(u"Square root|049radiziend")));
        } else {
            EXPECT_EQ(entries.back(), std::make_pair(1, std::u16string(u"DISABLED|049DISABLED")));
            EXPECT_EQ(entries[0].second, u"LINEAR|049LINEAR");
        }
    }
}

TEST_F(Conditions, TableEditModeOffersEntry4OnlyBeforeFirmware6571) {
    // The fifth entry is offered only while both firmware values are below 6571; either one at
    // 6571 or above leaves four.
    const std::vector<std::tuple<std::int32_t, std::int32_t, std::size_t>> cases = {
        {6570, 6570, 5},
        {6571, 0,    4},
        {0,    6571, 4},
        {6572, 6572, 4}
    };
    for (const auto& [device, chosen, count] : cases) {
        firmware(device, chosen);
        compute(u"linearization_edit_mode");
        EXPECT_EQ(entriesOf(u"linearization_edit_mode").size(), count) << device << "/" << chosen;
    }
}

TEST_F(Conditions, FirmwareVersionsAndTheirWriteAccess) {
    struct Case {
        std::int32_t firmware;
        std::vector<std::int32_t> entries;
        bool writable;
    };
    // Only firmware 0 or below (0, -1) leaves the entry writable. The entries drop values below
    // the firmware, but 0 stays while the firmware is below 6571: 6570 keeps all three, 6571 drops
    // 0, and 6572 keeps only itself.
    const std::vector<Case> cases = {
        {0,    {0, 6571, 6572}, true },
        {-1,   {0, 6571, 6572}, true },
        {1,    {0, 6571, 6572}, false},
        {6570, {0, 6571, 6572}, false},
        {6571, {6571, 6572},    false},
        {6572, {6572},          false}
    };
    for (const auto& c : cases) {
        set(u"instr_and_softw_no", c.firmware);
        EXPECT_EQ(writable(u"instr_and_softw_no_ENUM"), c.writable) << c.firmware;
        EXPECT_EQ(valuesOf(u"instr_and_softw_no_ENUM"), c.entries) << c.firmware;
    }
}

TEST_F(Conditions, XyTableAccessFollowsTheTableEditMode) {
    // mode, X writable, X class, Y writable
    const std::vector<std::tuple<std::int32_t, bool, int, bool>> cases = {
        {0, false, 8, false},
        {1, true,  8, true },
        {2, false, 9, true },
        {3, false, 8, false},
        {4, false, 8, false}
    };
    for (const auto& [mode, xWritable, xClass, yWritable] : cases) {
        set(u"linearization_edit_mode", mode);
        EXPECT_EQ(writable(u"xy_table_X"), xWritable) << "mode " << mode;
        EXPECT_EQ(writable(u"xy_table_Y"), yWritable) << "mode " << mode;
        // The expected set names every code 0 to 12, so the comparison also fails on a missing or
        // extra code.
        substitute::FlagSet classes;
        for (std::int32_t c = 0; c <= 12; ++c) {
            classes[c] = c == xClass;
        }
        // writable() has already computed xy_table_X, so its classes reflect the current mode.
        EXPECT_EQ(dynamic_cast<substitute::ClassSet&>(*variable(u"xy_table_X").classes).flags,
                  classes)
            << "mode " << mode;
    }
}

TEST_F(Conditions, SecurityLockingIsWritableForEveryValueBut9999) {
    // 10000, beyond the range maximum of 9990, is still writable; only 9999 turns writing off.
    for (const std::int32_t value : {0, 1, 9990, 9998, 10000}) {
        set(u"security_locking", value);
        EXPECT_TRUE(writable(u"security_locking")) << value;
    }
    set(u"security_locking", 9999);
    EXPECT_FALSE(writable(u"security_locking"));
    // The diagnostic copy is always readable and writable.
    EXPECT_TRUE(writable(u"security_locking_DIAGNOSTIC"));
}

TEST_F(Conditions, ValidityFromComputeVarAttrsAndComputeVarValidityAgree) {
    // mode -> valid for (lin_units_edit, density_factor), (xy_table_index, _X, _Y)
    const std::vector<std::tuple<std::int32_t, bool, bool>> cases = {
        {0,   false, false},
        {1,   false, false},
        {243, false, false},
        {240, true,  false},
        {241, true,  false},
        {242, true,  true },
        {7,   false, false}
    };
    // Level variables are valid in modes 240 to 242, the curve variables only in 242.
    for (const auto& [mode, levelValid, curveValid] : cases) {
        set(u"linearisation_mode", mode);
        for (const std::u16string name : {u"lin_units_edit", u"density_factor", u"xy_table_index",
                                          u"xy_table_X", u"xy_table_Y"}) {
            const bool expected =
                name == u"lin_units_edit" || name == u"density_factor" ? levelValid : curveValid;
            auto& v = variable(name);
            // The stored validity is set to the opposite of the expected one before each path, so
            // a path that leaves it unchanged fails.
            v.validity = !expected;
            auto obj = Ref<host::Object>::share(&v);
            // ComputeVarValidity is asked directly with the variable object; compute() below must
            // reach the same answer through its own path.
            EXPECT_EQ(
                host_.model().ComputeVarValidity(host_.kernel(), host_.componentModel(), name, obj),
                expected)
                << utf8(name) << " mode " << mode;
            v.validity = !expected;
            EXPECT_EQ(compute(name).validity, expected) << utf8(name) << " mode " << mode;
        }
    }
}

TEST_F(Conditions, CreepFlowSuppressionIsNeverValid) {
    for (const std::int32_t mode : {0, 240, 241, 242}) {
        set(u"linearisation_mode", mode);
        auto& v = variable(u"creep_flow_supppress");
        // Validity is seeded true before each path, so only an actual false passes.
        v.validity = true;
        auto obj = Ref<host::Object>::share(&v);
        EXPECT_FALSE(host_.model().ComputeVarValidity(host_.kernel(), host_.componentModel(),
                                                      u"creep_flow_supppress", obj));
        v.validity = true;
        EXPECT_FALSE(compute(u"creep_flow_supppress").validity);
    }
}

// Every test reads the value again through a new reference, and an "or" reads all its
// operands even when the first one holds.
TEST_F(Conditions, EachTestReadsTheValueAgain) {
    // Counts journal lines that begin with Kernel#1.GetVariable, one per read of a device value
    // during the compute.
    const auto reads = [&](const std::u16string& name) {
        int count = 0;
        for (const auto& line : journalOf(name)) {
            count += line.find("Kernel#1.GetVariable") == 0 ? 1 : 0;
        }
        return count;
    };
    set(u"linearisation_mode", 242);
    // In mode 242 the density factor's condition reads the value three times, so the "or" reads
    // every operand even though the first already holds.
    EXPECT_EQ(reads(u"density_factor"), 3);
    firmware(7000, 7000);
    EXPECT_EQ(reads(u"alarm_selection_code_1"), 2);
    set(u"instr_and_softw_no", 0);
    EXPECT_EQ(reads(u"instr_and_softw_no_ENUM"), 3); // two entry tests, one handling test
    set(u"format", 4);
    // A format of 4 gives five reads, one for each format test made before the match.
    EXPECT_EQ(reads(u"measured_parameter"), 5);
}

TEST_F(Conditions, EmptyCountsAsZeroAndTextIsATypeMismatch) {
    set(u"linearisation_mode", host::Variant());
    set(u"lin_units_edit", 8);
    EXPECT_EQ(unitOf(u"display_at_04"), u"mbar");

    set(u"linearisation_mode", std::u16string(u"level"));
    try {
        // The text mode makes the compute throw host::Error with kTypeMismatch.
        compute(u"display_at_04");
        FAIL() << "a text where a number is needed must fail the member";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.code(), host::kTypeMismatch);
    }
    // What was set before the failing read stays set.
    EXPECT_EQ(variable(u"display_at_04").constantUnit, u"");
}

} // namespace
} // namespace variables_test
