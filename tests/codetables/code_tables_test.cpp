#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dd/variables/code_tables.h"
#include "tests/codetables/localized_sections.h"

namespace {

using codetables_test::parseLocalized;
using codetables_test::tagList;
using dd::variables::EnumEntry;

// Expected sections of a text: "fr de kt" and the like, "" for a plain text without sections,
// kEmpty for the empty text "".
constexpr const char* kEmpty = "<empty>";

struct SectionRule {
    std::string usual;
    std::map<std::int32_t, std::string> exceptions;

    [[nodiscard]] std::string forValue(std::int32_t value) const {
        const auto it = exceptions.find(value);
        return it == exceptions.end() ? usual : it->second;
    }
};

struct TableCase {
    std::string name;
    std::span<const EnumEntry> entries;
    std::int32_t defaultValue = 0;
    std::int32_t expectedDefault = 0;
    std::size_t expectedCount = 0;
    std::vector<std::int32_t> expectedValues;
    SectionRule descriptionSections;
    SectionRule helpSections;
    // English default parts in table order; left empty where only telling rows are checked.
    std::vector<std::u16string_view> descriptions;
    std::vector<std::u16string_view> helps;
};

std::vector<std::int32_t>
valueRuns(std::initializer_list<std::pair<std::int32_t, std::int32_t>> runs) {
    std::vector<std::int32_t> values;
    for (const auto& [first, last] : runs) {
        for (std::int32_t v = first; v <= last; ++v) {
            values.push_back(v);
        }
    }
    return values;
}

std::map<std::int32_t, std::string> sameFor(std::initializer_list<std::int32_t> values,
                                            const std::string& sections) {
    std::map<std::int32_t, std::string> rules;
    for (std::int32_t v : values) {
        rules[v] = sections;
    }
    return rules;
}

std::map<std::int32_t, std::string>
merged(std::initializer_list<std::map<std::int32_t, std::string>> parts) {
    std::map<std::int32_t, std::string> all;
    for (const auto& part : parts) {
        all.insert(part.begin(), part.end());
    }
    return all;
}

const std::string kAll = "fr de kt";
const std::map<std::int32_t, std::string> kReservedAll = sameFor({250, 251, 252, 253}, kAll);
const std::map<std::int32_t, std::string> kReservedEmpty = sameFor({250, 251, 252, 253}, kEmpty);

const std::vector<TableCase>& allTables() {
    using namespace dd::variables;
    static const std::vector<TableCase> tables = {
        {"rosemount_model_code",
         kRosemountModelCode,           kRosemountModelCodeDefault,
         20,  16,
         {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         {kAll, {{5, "kt"}}},
         {kEmpty, {}},
         {u"3051", u"3044 Temp", u"1151", u"Magmeter", u"2001", u"3051C", u"3001L HTG", u"Mag HS",
          u"3044C Temp", u"3001C HTG", u"3051C LP", u"Vortex", u"3201 SAM", u"1152", u"3202 SAM",
          u"3001S HTG"},
         {}                                                                              },
        {"rosemount_analytical_model_code",
         kRosemountAnalyticalModelCode, kRosemountAnalyticalModelCodeDefault,
         11,  4,
         {6, 7, 10, 11},
         {kAll, {}},
         {kEmpty, {}},
         {u"2081 pH", u"2081 Cond", u"2054 pH", u"2054 Cond"},
         {}                                                                              },
        {"kayray_model_code",
         kKayrayModelCode,              kKayrayModelCodeDefault,
         15,  3,
         {8, 9, 15},
         {kAll, {{8, "kt"}}},
         {kEmpty, {}},
         {u"4050", u"3680 Dens", u"3280 Steam qual"},
         {}                                                                              },
        {"micro_motion_model_code",
         kMicroMotionModelCode,         kMicroMotionModelCodeDefault,
         21,  2,
         {7, 21},
         {kAll, {}},
         {kEmpty, {}},
         {u"9712 Mass flo", u"9739 Mass flo"},
         {}                                                                              },
        {"units_code",
         kUnitsCode,                    kUnitsCodeDefault,
         253, 132,
         valueRuns({{1, 65},
                    {70, 88},
                    {90, 113},
                    {120, 120},
                    {130, 138},
                    {150, 153},
                    {160, 160},
                    {235, 239},
                    {250, 253}}),
         {"kt", merged({{{1, "fr kt"}, {32, kAll}}, kReservedAll})},
         {kAll, kReservedEmpty},
         {},
         {}                                                                              },
        {"transfer_function_code",
         kTransferFunctionCode,         kTransferFunctionCodeDefault,
         253, 12,
         {0, 1, 2, 3, 4, 231, 232, 233, 250, 251, 252, 253},
         {kAll, {}},
         {kAll, merged({{{0, "fr kt"}}, kReservedEmpty})},
         {u"Linear", u"Sq root", u"Sq root to 3rd powr", u"Sq root to 5th powr", u"Spcl curve",
          u"Sq root+ spcl curve", u"Sq R to 3rd P+SCurv", u"Sq R to 5th P+SC", u"Not used", u"None",
          u"Unknown", u"Spcl"},
         {u"Linear", u"Square root", u"Square Root to the Third Power",
          u"Square Root to the Fifth Power", u"Special curve", u"Square Root Plus Special Curve",
          u"Square Root to the Third Power Plus Special Curve",
          u"Square Root to the Fifth Power Plus Special Curve", u"", u"", u"", u""}      },
        {"material_code",
         kMaterialCode,                 kMaterialCodeDefault,
         253, 33,
         {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12,  13,  14,  15, 16,
          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 30, 239, 250, 251, 252, 253},
         {kAll,
          sameFor({3, 4, 7, 8, 9, 10, 11, 12, 16, 17, 20, 22, 23, 24, 25, 26, 30, 239}, "de kt")},
         {"kt",
          merged({sameFor({5, 6, 7, 9, 14, 18, 19, 21, 25}, kAll), sameFor({0, 1, 2}, "de kt"),
                  sameFor({10, 13, 15}, "fr kt"), kReservedEmpty})},
         {u"Carbon Steel", u"304 SST",    u"316 SST",  u"Hast-C",         u"Monel",     u"Tantalum",
          u"Titanium",     u"Pt-Ir",      u"Alloy 20", u"Co-Cr-Ni",       u"PTFE",      u"Viton",
          u"Buna-N",       u"Ethyl-Prop", u"Urethane", u"Gold/Monel",     u"Tefzel",    u"Ryton",
          u"Ceramic",      u"316L",       u"PVC",      u"Nitrile Rubber", u"Kalrez",    u"Inconel",
          u"Kynar",        u"Al",         u"Nickel",   u"Hast-C276",      u"Monel-400", u"Not used",
          u"None",         u"Unknown",    u"Spcl"},
         {u"Carbon Steel",
          u"304 Stainless Steel",
          u"316 Stainless Steel",
          u"Hastelloy C",
          u"Monel",
          u"Tantalum",
          u"Titanium",
          u"Platinum-Iridium",
          u"Alloy 20",
          u"Cobalt-Chromium-Nickel",
          u"PTFE(Teflon)",
          u"Viton",
          u"Buna-N",
          u"Ethyl-Prop",
          u"Urethane",
          u"Gold",
          u"Tefzel",
          u"Ryton",
          u"Ceramic",
          u"316L Stainless Steel",
          u"PVC",
          u"Nitrile Rubber",
          u"Kalrez",
          u"Inconel",
          u"Kynar",
          u"Aluminum",
          u"Nickel",
          u"Hastelloy C 276",
          u"Monel 400",
          u"",
          u"",
          u"",
          u""}                                                                           },
        {"alarm_selection_code",
         kAlarmSelectionCode,           kAlarmSelectionCodeDefault,
         253, 7,
         {0, 1, 239, 250, 251, 252, 253},
         {kAll, {{0, "fr de"}, {1, "fr de"}}},
         {kAll, kReservedEmpty},
         {u"Hi", u"Lo", u"Hold last out valu", u"Not used", u"None", u"Unknown", u"Spcl"},
         {u"High", u"Low", u"Hold Last Output Value", u"", u"", u"", u""}                },
        {"write_protect_code",
         kWriteProtectCode,             kWriteProtectCodeDefault,
         253, 6,
         {0, 1, 250, 251, 252, 253},
         {kAll, {}},
         {kAll, kReservedEmpty},
         {u"No", u"Yes", u"Not used", u"None", u"Unknown", u"Spcl"},
         {u"Not Write Protected", u"Write Protected", u"", u"", u"", u""}                },
        {"company_identification_code",
         kCompanyIdentificationCode,    kCompanyIdentificationCodeDefault,
         253, 79,
         valueRuns({{1, 74}, {100, 100}, {250, 253}}),
         {"", kReservedAll},
         {kEmpty, {}},
         {},
         {}                                                                              },
        {"burst_mode_control_code",
         kBurstModeControlCode,         kBurstModeControlCodeDefault,
         253, 6,
         {0, 1, 250, 251, 252, 253},
         {kAll, {}},
         {kEmpty, {}},
         {u"Off", u"On", u"Not used", u"None", u"Unknown", u"Spcl"},
         {}                                                                              },
        {"physical_signaling_codes",
         kPhysicalSignalingCodes,       kPhysicalSignalingCodesDefault,
         2,   3,
         {0, 1, 2},
         {kAll, {{2, "fr kt"}}},
         {kEmpty, {}},
         {u"Bell 202 current", u"Bell 202 voltage", u"RS-485"},
         {}                                                                              },
        {"flag_assignment",
         kFlagAssignment,               kFlagAssignmentDefault,
         4,   3,
         {1, 2, 4},
         {kAll, {}},
         {kEmpty, {{1, kAll}}},
         {u"Multisnsr dev", u"Command #39, EEPROM cntrl, required", u"Protocol bridge dev"},
         {u"Multi Sensor Field Device", u"", u""}                                        },
        {"operating_mode_code",
         kOperatingModeCode,            kOperatingModeCodeDefault,
         0,   1,
         {0},
         {"fr kt", {}},
         {kEmpty, {}},
         {u"Normal"},
         {}                                                                              },
        {"analog_output_numbers_code",
         kAnalogOutputNumbersCode,      kAnalogOutputNumbersCodeDefault,
         4,   4,
         {1, 2, 3, 4},
         {kAll, {}},
         {kAll, {}},
         {u"AO1", u"AO2", u"AO3", u"AO4"},
         {u"Analog Output 1", u"Analog Output 2", u"Analog Output 3", u"Analog Output 4"}},
    };
    return tables;
}

const EnumEntry* findEntry(std::span<const EnumEntry> entries, std::int32_t value) {
    for (const EnumEntry& entry : entries) {
        if (entry.value == value) {
            return &entry;
        }
    }
    return nullptr;
}

std::string sectionsOf(std::u16string_view text) {
    if (text.empty()) {
        return kEmpty;
    }
    const auto parsed = parseLocalized(text);
    return parsed ? tagList(*parsed) : std::string("<malformed>");
}

TEST(CodeTables, FifteenTablesWithTheirCountsValuesAndDefaults) {
    ASSERT_EQ(allTables().size(), 15U);
    for (const TableCase& table : allTables()) {
        SCOPED_TRACE(table.name);
        EXPECT_EQ(table.entries.size(), table.expectedCount);
        EXPECT_EQ(table.expectedValues.size(), table.expectedCount);
        std::vector<std::int32_t> values;
        for (const EnumEntry& entry : table.entries) {
            values.push_back(entry.value);
        }
        EXPECT_EQ(values, table.expectedValues);
        EXPECT_EQ(table.defaultValue, table.expectedDefault);
        EXPECT_NE(findEntry(table.entries, table.defaultValue), nullptr);
    }
}

TEST(CodeTables, EnglishTextsFollowTheTablesRowByRow) {
    for (const TableCase& table : allTables()) {
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            SCOPED_TRACE(table.name + " value " + std::to_string(table.entries[i].value));
            const auto description = parseLocalized(table.entries[i].description);
            const auto help = parseLocalized(table.entries[i].help);
            ASSERT_TRUE(description && help);
            if (!table.descriptions.empty()) {
                ASSERT_EQ(table.descriptions.size(), table.entries.size());
                EXPECT_EQ(description->defaultText, table.descriptions[i]);
            }
            if (!table.helps.empty()) {
                ASSERT_EQ(table.helps.size(), table.entries.size());
                EXPECT_EQ(help->defaultText, table.helps[i]);
            }
        }
    }
}

TEST(CodeTables, EveryTextCarriesExactlyTheNamedSections) {
    for (const TableCase& table : allTables()) {
        for (const EnumEntry& entry : table.entries) {
            SCOPED_TRACE(table.name + " value " + std::to_string(entry.value));
            EXPECT_EQ(sectionsOf(entry.description),
                      table.descriptionSections.forValue(entry.value));
            EXPECT_EQ(sectionsOf(entry.help), table.helpSections.forValue(entry.value));
        }
    }
}

// A section is a real translation: never empty, never a copy of the default, and in "kt" every
// Latin run opened by ".b." is closed by ".e." before the next one opens. The one copy the
// device's texts keep is the "kt" section of the Rosemount model 2001.
TEST(CodeTables, SectionsAreFilledTranslations) {
    const std::set<std::u16string_view> copiesKept = {u"2001|kt|2001"};
    for (const TableCase& table : allTables()) {
        for (const EnumEntry& entry : table.entries) {
            for (std::u16string_view text : {entry.description, entry.help}) {
                const auto parsed = parseLocalized(text);
                ASSERT_TRUE(parsed);
                for (const auto& section : parsed->sections) {
                    SCOPED_TRACE(table.name + " value " + std::to_string(entry.value));
                    EXPECT_FALSE(section.body.empty());
                    if (!copiesKept.contains(text)) {
                        EXPECT_NE(section.body, parsed->defaultText);
                    }
                    if (section.tag == u"kt") {
                        bool open = false;
                        for (std::size_t at = 0; at + 3 <= section.body.size(); ++at) {
                            const std::u16string_view mark = section.body.substr(at, 3);
                            if (mark == u".b.") {
                                EXPECT_FALSE(open);
                                open = true;
                            } else if (mark == u".e.") {
                                EXPECT_TRUE(open);
                                open = false;
                            }
                        }
                        EXPECT_FALSE(open);
                    }
                }
            }
        }
    }
}

TEST(CodeTables, TellingRowsKeepTheirFullTexts) {
    using namespace dd::variables;
    struct Row {
        std::span<const EnumEntry> table;
        std::int32_t value;
        std::u16string_view description;
        std::u16string_view help;
    };
    const std::vector<Row> rows = {
        {kUnitsCode,                 1,  u"inH2O|fr|inH20|kt|.b.inH2O.e.",
         u"Inches of Water at 68 Degrees Fahrenheit|fr|Pouces d'eau à 20°C (68°F)|de|Inch "
         u"Wassersäule bei 20°C (68°F)|kt|innti suityuu .b.at 68 deg .e.fwa-rennhaito"},
        {kUnitsCode,                 32, u"degC|fr|°C|de|°C|kt|.b.degC.e.",
         u"Degrees Celsius|fr|Degrés Celsius|de|Grad Celsius|kt|.b.Deg .e.serusiusu"    },
        {kRosemountModelCode,        5,  u"2001|kt|2001",                     u""        },
        {kCompanyIdentificationCode, 17, u"Varnholt",                         u""        },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        const EnumEntry* entry = findEntry(row.table, row.value);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->description, row.description);
        EXPECT_EQ(entry->help, row.help);
    }
}

TEST(CodeTables, UnitRowsNamedInTheTableShowTheirSymbolsAndNames) {
    const std::vector<std::tuple<std::int32_t, std::u16string_view, std::u16string_view>> rows = {
        {7,   u"bar",      u"Bars"        },
        {8,   u"mbar",     u"Millibars"   },
        {39,  u"mA",       u"Milliamperes"},
        {57,  u"%",        u"Percent"     },
        {237, u"MPa",      u"Megapascals" },
        {250, u"Not used", u""            },
        {251, u"None",     u""            },
        {252, u"Unknown",  u""            },
        {253, u"Spcl",     u""            },
    };
    for (const auto& [value, symbol, name] : rows) {
        SCOPED_TRACE(value);
        const EnumEntry* entry = findEntry(dd::variables::kUnitsCode, value);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(parseLocalized(entry->description)->defaultText, symbol);
        EXPECT_EQ(parseLocalized(entry->help)->defaultText, name);
    }
}

// Units and manufacturers are looked up by their text as well as by value: two rows with the
// same symbol or name would be indistinguishable on the host's screen.
TEST(CodeTables, UnitSymbolsAndManufacturerNamesAreDistinct) {
    for (const auto table :
         {std::span<const EnumEntry>(dd::variables::kUnitsCode),
          std::span<const EnumEntry>(dd::variables::kCompanyIdentificationCode)}) {
        std::set<std::u16string_view> seen;
        for (const EnumEntry& entry : table) {
            const auto parsed = parseLocalized(entry.description);
            ASSERT_TRUE(parsed);
            EXPECT_TRUE(seen.insert(parsed->defaultText).second) << "value " << entry.value;
            EXPECT_FALSE(parsed->defaultText.empty()) << "value " << entry.value;
        }
    }
}

// The reserved codes 250 to 253 read the same in every table that has them.
TEST(CodeTables, ReservedCodesReadTheSameEverywhere) {
    const auto& reference = dd::variables::kUnitsCode;
    for (const TableCase& table : allTables()) {
        for (std::int32_t value : {250, 251, 252, 253}) {
            const EnumEntry* entry = findEntry(table.entries, value);
            if (entry == nullptr) {
                continue;
            }
            SCOPED_TRACE(table.name + " value " + std::to_string(value));
            const EnumEntry* expected = findEntry(reference, value);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(entry->description, expected->description);
            EXPECT_EQ(entry->help, u"");
        }
    }
}

} // namespace
