/*
 * Checks the fifteen code tables in dd::variables: that values are unique, that each default is
 * among them, and that every text parses as a localized text. It also checks which language
 * sections each text carries, that those sections are filled, that chosen rows keep their exact
 * texts, that unit symbols and manufacturer names are distinct, and that the reserved codes match
 * everywhere. allTables() pairs each table with two SectionRule values, and sectionsOf() renders a
 * text's sections for comparison with the string that forValue() picks. Only numeric values and
 * the texts themselves are compared here, not the tables' meaning.
 */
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

// Gives the expected sections for one kind of text in one table: the exception for the value if
// there is one, else the usual string. For example, with rosemount_model_code's description rule
// {kAll, {{5, "kt"}}}, value 5 expects "kt" and any other value expects "fr de kt".
struct SectionRule {
    std::string usual;
    std::map<std::int32_t, std::string> exceptions;

    [[nodiscard]] std::string forValue(std::int32_t value) const {
        const auto it = exceptions.find(value);
        return it == exceptions.end() ? usual : it->second;
    }
};

// A table with the language sections its texts carry. The tables' values, defaults and texts
// themselves are compared with the reviewed tests/golden/definitions/variables.json, where the
// variable of each table's name carries it as its enumeration.
struct TableCase {
    std::string name;
    // Views the static array in dd::variables without owning it, so each TableCase stays valid
    // only as long as those arrays do.
    std::span<const EnumEntry> entries;
    // The first test requires this value to appear among entries.
    std::int32_t defaultValue = 0;
    SectionRule descriptionSections;
    SectionRule helpSections;
};

// Maps each listed value to the same sections string; a value listed twice just gets the same
// string again.
std::map<std::int32_t, std::string> sameFor(std::initializer_list<std::int32_t> values,
                                            const std::string& sections) {
    std::map<std::int32_t, std::string> rules;
    for (std::int32_t v : values) {
        rules[v] = sections;
    }
    return rules;
}

// std::map::insert leaves an existing key alone, so if two parts name the same value, the earlier
// part in the list wins.
std::map<std::int32_t, std::string>
merged(std::initializer_list<std::map<std::int32_t, std::string>> parts) {
    std::map<std::int32_t, std::string> all;
    for (const auto& part : parts) {
        all.insert(part.begin(), part.end());
    }
    return all;
}

const std::string kAll = "fr de kt";
// Reserved codes 250 to 253 with text in every section; kReservedEmpty below instead expects those
// codes' texts to be empty.
const std::map<std::int32_t, std::string> kReservedAll = sameFor({250, 251, 252, 253}, kAll);
const std::map<std::int32_t, std::string> kReservedEmpty = sameFor({250, 251, 252, 253}, kEmpty);

// Builds the table list once, as a function-local static, and every test shares it. Each row gives
// the name, entries, default, description rule and help rule in that order. For example,
// units_code expects descriptions to carry only "kt", except value 1 ("fr kt") and values 32 and
// 250 to 253 (all three sections).
const std::vector<TableCase>& allTables() {
    using namespace dd::variables;
    static const std::vector<TableCase> tables = {
        {"rosemount_model_code",
         kRosemountModelCode,           kRosemountModelCodeDefault,
         {kAll, {{5, "kt"}}},
         {kEmpty, {}}                                              },
        {"rosemount_analytical_model_code",
         kRosemountAnalyticalModelCode, kRosemountAnalyticalModelCodeDefault,
         {kAll, {}},
         {kEmpty, {}}                                              },
        {"kayray_model_code",
         kKayrayModelCode,              kKayrayModelCodeDefault,
         {kAll, {{8, "kt"}}},
         {kEmpty, {}}                                              },
        {"micro_motion_model_code",
         kMicroMotionModelCode,         kMicroMotionModelCodeDefault,
         {kAll, {}},
         {kEmpty, {}}                                              },
        {"units_code",
         kUnitsCode,                    kUnitsCodeDefault,
         {"kt", merged({{{1, "fr kt"}, {32, kAll}}, kReservedAll})},
         {kAll, kReservedEmpty}                                    },
        {"transfer_function_code",
         kTransferFunctionCode,         kTransferFunctionCodeDefault,
         {kAll, {}},
         {kAll, merged({{{0, "fr kt"}}, kReservedEmpty})}          },
        {"material_code",
         kMaterialCode,                 kMaterialCodeDefault,
         {kAll,
          sameFor({3, 4, 7, 8, 9, 10, 11, 12, 16, 17, 20, 22, 23, 24, 25, 26, 30, 239}, "de kt")},
         {"kt",
          merged({sameFor({5, 6, 7, 9, 14, 18, 19, 21, 25}, kAll), sameFor({0, 1, 2}, "de kt"),
                  sameFor({10, 13, 15}, "fr kt"), kReservedEmpty})}},
        {"alarm_selection_code",
         kAlarmSelectionCode,           kAlarmSelectionCodeDefault,
         {kAll, {{0, "fr de"}, {1, "fr de"}}},
         {kAll, kReservedEmpty}                                    },
        {"write_protect_code",
         kWriteProtectCode,             kWriteProtectCodeDefault,
         {kAll, {}},
         {kAll, kReservedEmpty}                                    },
        {"company_identification_code",
         kCompanyIdentificationCode,    kCompanyIdentificationCodeDefault,
         {"", kReservedAll},
         {kEmpty, {}}                                              },
        {"burst_mode_control_code",
         kBurstModeControlCode,         kBurstModeControlCodeDefault,
         {kAll, {}},
         {kEmpty, {}}                                              },
        {"physical_signaling_codes",
         kPhysicalSignalingCodes,       kPhysicalSignalingCodesDefault,
         {kAll, {{2, "fr kt"}}},
         {kEmpty, {}}                                              },
        {"flag_assignment",
         kFlagAssignment,               kFlagAssignmentDefault,
         {kAll, {}},
         {kEmpty, {{1, kAll}}}                                     },
        {"operating_mode_code",
         kOperatingModeCode,            kOperatingModeCodeDefault,
         {"fr kt", {}},
         {kEmpty, {}}                                              },
        {"analog_output_numbers_code",
         kAnalogOutputNumbersCode,      kAnalogOutputNumbersCodeDefault,
         {kAll, {}},
         {kAll, {}}                                                },
    };
    return tables;
}

// Scans linearly and returns the first match, or null when the value is absent; with duplicate
// values only the first row is ever found.
const EnumEntry* findEntry(std::span<const EnumEntry> entries, std::int32_t value) {
    for (const EnumEntry& entry : entries) {
        if (entry.value == value) {
            return &entry;
        }
    }
    return nullptr;
}

// Keeps an empty text apart from a plain one: "" yields kEmpty, while a plain text without
// sections yields an empty tag list. A text that fails to parse yields "<malformed>", which
// matches no rule, so the comparison fails and shows that marker.
std::string sectionsOf(std::u16string_view text) {
    if (text.empty()) {
        return kEmpty;
    }
    const auto parsed = parseLocalized(text);
    return parsed ? tagList(*parsed) : std::string("<malformed>");
}

TEST(CodeTables, FifteenTablesEachWithDistinctValuesAndItsDefaultAmongThem) {
    // An ASSERT inside the loops below ends the whole test, so an empty table stops the checks on
    // every table after it.
    ASSERT_EQ(allTables().size(), 15U);
    for (const TableCase& table : allTables()) {
        SCOPED_TRACE(table.name);
        ASSERT_FALSE(table.entries.empty());
        std::set<std::int32_t> values;
        for (const EnumEntry& entry : table.entries) {
            // insert reports false in .second when the value is already present, which is exactly
            // a duplicate.
            EXPECT_TRUE(values.insert(entry.value).second) << "value " << entry.value << " twice";
        }
        EXPECT_NE(findEntry(table.entries, table.defaultValue), nullptr);
    }
}

TEST(CodeTables, EveryTextIsALocalizedTextWithAnEnglishDescription) {
    for (const TableCase& table : allTables()) {
        for (const EnumEntry& entry : table.entries) {
            SCOPED_TRACE(table.name + " value " + std::to_string(entry.value));
            const auto description = parseLocalized(entry.description);
            const auto help = parseLocalized(entry.help);
            // Both texts must parse, help included; only the description must have a non-empty
            // default text.
            ASSERT_TRUE(description && help);
            EXPECT_FALSE(description->defaultText.empty());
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
    // Matched against the whole text, so this exemption covers only a text that is exactly this
    // one and never another text whose section copies its default.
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
                        // Slides a three-character window; writing the bound as at + 3 <= size
                        // avoids unsigned underflow for bodies shorter than three. For
                        // ".b.inH2O.e.", the run opens at 0 and closes at 8.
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
                        // A run still open at the end of the body fails here.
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
    // Each row's help is compared whole, so an empty help here also asserts that the entry has no
    // sections in its help.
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
        // A missing value stops the test at the first absent row.
        const EnumEntry* entry = findEntry(row.table, row.value);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->description, row.description);
        EXPECT_EQ(entry->help, row.help);
    }
}

TEST(CodeTables, UnitRowsNamedInTheTableShowTheirSymbolsAndNames) {
    // Only the default text of each description and help is compared here; the sections are
    // checked by the section tests.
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
        // Dereferences without checking, which relies on
        // EveryTextIsALocalizedTextWithAnEnglishDescription passing.
        EXPECT_EQ(parseLocalized(entry->description)->defaultText, symbol);
        EXPECT_EQ(parseLocalized(entry->help)->defaultText, name);
    }
}

// Units and manufacturers are looked up by their text as well as by value: two rows with the
// same symbol or name would be indistinguishable on the host's screen.
TEST(CodeTables, UnitSymbolsAndManufacturerNamesAreDistinct) {
    // Each span is constructed explicitly, because the braced list needs one common element type
    // for the two arrays of different sizes.
    for (const auto table :
         {std::span<const EnumEntry>(dd::variables::kUnitsCode),
          std::span<const EnumEntry>(dd::variables::kCompanyIdentificationCode)}) {
        std::set<std::u16string_view> seen;
        for (const EnumEntry& entry : table) {
            const auto parsed = parseLocalized(entry.description);
            ASSERT_TRUE(parsed);
            // Both checks use only the default text, so two rows may share a translation but never
            // their default symbol or name.
            EXPECT_TRUE(seen.insert(parsed->defaultText).second) << "value " << entry.value;
            EXPECT_FALSE(parsed->defaultText.empty()) << "value " << entry.value;
        }
    }
}

// The reserved codes 250 to 253 read the same in every table that has them.
TEST(CodeTables, ReservedCodesReadTheSameEverywhere) {
    // The units table is the reference; a table without a given reserved value is skipped, and the
    // units table also compares against itself, which always matches.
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
            // The help must be empty in every table, as kReservedEmpty also requires where it is
            // used.
            EXPECT_EQ(entry->help, u"");
        }
    }
}

} // namespace
