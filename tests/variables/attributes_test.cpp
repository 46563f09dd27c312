// What the builder leaves on the host's objects: exactly the row's classes, handling only
// where the row gives one, range bounds with their variant types, and type objects.
#include <gtest/gtest.h>

#include "tests/variables/variable_fixture.h"

namespace variables_test {
namespace {

// Adds nothing to VariableTest; it only gives these tests a suite name of their own.
class Attributes : public VariableTest {};

// Every class flag 0 to 12 is raised before the compute, so a flag the builder failed to clear
// would still read true; after the compute the flags must match the row exactly, e.g.
// pressure_damping keeps only flag 0 and comm_status keeps 7, 9 and 10.
TEST_F(Attributes, ExactlyTheRowsClassesAreSetWhateverWasSetBefore) {
    const std::vector<std::pair<std::u16string, std::set<int>>> cases = {
        {u"response_code",          {10, 12}  },
        {u"pressure_damping",       {0}       },
        {u"simulation_current",     {11}      },
        {u"max_alarm_current",      {11}      },
        {u"operating_mode_code",    {8}       },
        {u"units_code",             {12}      },
        {u"sensor_pressure_min",    {0, 9}    },
        {u"xmtr_specific_status_0", {8, 9, 10}},
        {u"temperature_units_edit", {0}       },
        {u"comm_status",            {7, 9, 10}}
    };
    for (const auto& [name, expected] : cases) {
        // The reference cast throws std::bad_cast unless the variable's classes object really is a
        // substitute::ClassSet, so the test also checks that type.
        auto& classes = dynamic_cast<substitute::ClassSet&>(*variable(name).classes);
        for (int c = 0; c <= 12; ++c) {
            classes.flags[c] = true;
        }
        // compute() runs the builder on the same variable object, so the flags raised above are
        // what it finds.
        compute(name);
        for (int c = 0; c <= 12; ++c) {
            // at() throws when code c is missing, so each of the 13 codes must still be present
            // after the compute, not only the raised ones.
            EXPECT_EQ(classes.flags.at(c), expected.contains(c)) << utf8(name) << " class " << c;
        }
    }
}

// Index 0 of handling is the write flag and index 1 the read flag, as the second table maps them.
TEST_F(Attributes, HandlingIsSetOnlyWhereTheRowGivesOne) {
    // These rows give no handling: the seeded {0: true, 1: false} must come back untouched, which
    // proves the builder writes neither flag.
    for (const std::u16string name :
         {u"message", u"descriptor", u"date", u"final_assembly_number", u"response_code",
          u"comm_status", u"unique_device_type_code", u"nul_unit", u"sync_units_edit",
          u"__QMX__abort_process", u"units_code"}) {
        auto& v = variable(name);
        v.handling = {
            {0, true },
            {1, false}
        };
        compute(name);
        EXPECT_EQ(v.handling, (substitute::FlagSet{
                                  {0, true },
                                  {1, false}
        }))
            << utf8(name);
    }
    // These rows give handling: each variable is seeded with the opposite of its expected flags,
    // so a flag the builder skipped would fail the comparison; tag, for example, starts at {0:
    // false, 1: false} and must end at {0: true, 1: true}.
    const std::vector<std::tuple<std::u16string, bool, bool>> given = {
        {u"polling_address",      false, true },
        {u"response_preambles",   false, true },
        {u"burst_command_number", false, true },
        {u"burst_mode_select",    false, true },
        {u"tag",                  true,  true },
        {u"device_id",            true,  false},
        {u"__QMX__PatchRev",      true,  false}
    };
    for (const auto& [name, read, write] : given) {
        auto& v = variable(name);
        v.handling = {
            {0, !write},
            {1, !read }
        };
        compute(name);
        EXPECT_EQ(v.handling, (substitute::FlagSet{
                                  {0, write},
                                  {1, read }
        }))
            << utf8(name);
    }
}

// A range count of 0 keeps a single bound under key 0; security_locking, with a count of 2, keeps
// its bounds under keys 1 and 2. The expected Variant fixes the type as well as the number:
// max_alarm_current needs an int16 minimum of 21 and a double maximum of 22.5.
TEST_F(Attributes, RangeBoundsAndTheirVariantTypes) {
    using host::Variant;
    using Bounds = std::map<std::int32_t, Variant>;
    struct Case {
        std::u16string name;
        std::int16_t rangeCount;
        Bounds min;
        Bounds max;
    };
    const std::vector<Case> cases = {
        {u"universal_revision",          0, {},                                                                {{0, Variant(std::int16_t{253})}}},
        {u"polling_address",             0, {},                                                                {{0, Variant(std::int16_t{15})}} },
        {u"transmitter_revision",
         0,                                 {{0, Variant(std::int16_t{7})}},
         {{0, Variant(std::int16_t{7})}}                                                                                                        },
        {u"request_preambles",
         0,                                 {{0, Variant(std::int16_t{2})}},
         {{0, Variant(std::int16_t{20})}}                                                                                                       },
        {u"simulation_current",          0, {{0, Variant(3.6)}},                                               {{0, Variant(22.5)}}             },
        {u"max_alarm_current",           0, {{0, Variant(std::int16_t{21})}},                                  {{0, Variant(22.5)}}             },
        {u"xy_table_X",
         0,                                 {{0, Variant(std::int16_t{-10000})}},
         {{0, Variant(std::int16_t{10000})}}                                                                                                    },
        {u"creep_flow_supppress",        0, {{0, Variant(std::int16_t{0})}},                                   {}                               },
        {u"tot_conversion_fact",         0, {{0, Variant(std::int16_t{0})}},                                   {}                               },
        {u"hardware_revision",           0, {},                                                                {}                               },
        {u"security_locking",
         2,                                 {{1, Variant(std::int16_t{0})}, {2, Variant(std::int16_t{9999})}},
         {{1, Variant(std::int16_t{9990})}, {2, Variant(std::int16_t{9999})}}                                                                   },
        {u"security_locking_DIAGNOSTIC",
         2,                                 {{1, Variant(std::int16_t{0})}, {2, Variant(std::int16_t{9999})}},
         {{1, Variant(std::int16_t{9990})}, {2, Variant(std::int16_t{9999})}}                                                                   }
    };
    for (const auto& c : cases) {
        compute(c.name);
        auto& type = typeOf(c.name);
        EXPECT_EQ(type.rangeCount, c.rangeCount) << utf8(c.name);
        EXPECT_EQ(type.minValue, c.min) << utf8(c.name);
        EXPECT_EQ(type.maxValue, c.max) << utf8(c.name);
        // Whatever the bounds, the scaling factor must be an int16 of 1.
        EXPECT_EQ(type.scalingFactor, Variant(std::int16_t{1})) << utf8(c.name);
    }
}

TEST_F(Attributes, FloatsGetANewTypeOthersKeepTheirs) {
    // Calls the host's compute directly and returns the address of the variable's type object, so
    // the loops below can compare identity only.
    const auto typeAfterCall = [&](const std::u16string& name) {
        host_.compute(host::kVariableKind, name);
        return variable(name).type.get();
    };
    // Float variables get a fresh type object on every compute: the first call differs from the
    // type held before, the second differs from the first, and the new type carries no size.
    for (const std::u16string name : {u"measured_parameter", u"display_at_04_BACKUP"}) {
        const auto* before = variable(name).type.get();
        const auto* first = typeAfterCall(name);
        EXPECT_NE(first, before);
        EXPECT_NE(typeAfterCall(name), first) << utf8(name);
        EXPECT_FALSE(typeOf(name).size.has_value());
    }
    // Variables of other types keep the very type object they held before the compute.
    for (const std::u16string name : {u"diagnostic_code", u"tag", u"device_status"}) {
        const auto* before = variable(name).type.get();
        EXPECT_EQ(typeAfterCall(name), before) << utf8(name);
    }
}

// The default of each refresh setting must equal the last of its enumerated values: 60 for the
// dynamic one, with a size of 1, and 3600 for the static one, with a size of 2.
TEST_F(Attributes, DefaultsOfTheRefreshSettingsAreTheirLargestEntries) {
    compute(u"__QMX__DynAvailTime");
    compute(u"__QMX__StaticAvailTime");
    EXPECT_EQ(typeOf(u"__QMX__DynAvailTime").size, 1);
    EXPECT_EQ(typeOf(u"__QMX__DynAvailTime").defaultValue, 60);
    EXPECT_EQ(valuesOf(u"__QMX__DynAvailTime").back(), 60);
    EXPECT_EQ(typeOf(u"__QMX__StaticAvailTime").size, 2);
    EXPECT_EQ(typeOf(u"__QMX__StaticAvailTime").defaultValue, 3600);
    EXPECT_EQ(valuesOf(u"__QMX__StaticAvailTime").back(), 3600);
}

// What `show variable display_at_04 --set linearisation_mode=1 --set lin_units_edit=19`
// shows: values typed from text, then the definition computed on first need.
TEST(VariableShow, DisplayValueUnitAfterSettingModeAndUnitFromText) {
    // This test builds its own substitute::Host instead of the fixture's, so its values come only
    // from load() and the two texts set below.
    substitute::Host host;
    host.load();
    host.setValueText(u"linearisation_mode", u"1");
    host.setValueText(u"lin_units_edit", u"19");
    // computed() builds display_at_04 on first need, after the texts have set mode 1 and unit 19;
    // the Conditions test gives m3/h for the same pair.
    auto& v =
        dynamic_cast<substitute::Variable&>(*host.computed(host::kVariableKind, u"display_at_04"));
    EXPECT_EQ(v.constantUnit, u"m3/h");
}

} // namespace
} // namespace variables_test
