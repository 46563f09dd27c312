// The 15 refresh and 5 unit relations: registration, member lists, the host calls of filling
// them, and names that match no relation of the kind asked.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "substitute/host.h"
#include "tests/foundation/fault_sweep.h"

namespace {

using substitute::Host;

// One row per relation, in the order InitRelations must register them. Unit rows leave watched
// empty and refresh rows leave unit empty. words() turns an empty field into an empty list, so
// these blanks compare equal to empty member lists.
struct RelationCase {
    const char16_t* name;
    host::ItemKind kind;
    const char* unit;    // unit relations: the variable holding the unit
    const char* members; // update list or dependent variables, blank-separated
    const char* watched; // refresh relations: the watch list
};

// Short names for the two relation kinds; fill() and the tests branch on kUnit, and every other
// kind takes the refresh path.
constexpr auto kUnit = host::kUnitRelationKind;
constexpr auto kRefresh = host::kRefreshRelationKind;

// A function-local static, built on first call, so every test sees the same 20 rows (5 unit, 15
// refresh) by reference. Tests also index it directly: [1] is measured_parameter_relation and [11]
// is reset_refresh.
const std::vector<RelationCase>& relations() {
    static const std::vector<RelationCase> cases = {
        {u"temperature_units_relation",       kUnit,    "temperature_units_edit",
         "temperature_value temperature_value_min temperature_value_max",                                                ""                   },
        {u"measured_parameter_relation",      kUnit,    "pressure_unit_edit",
         "lower_range_value upper_range_value bias_pressure low_sensor_cal high_sensor_cal "
         "sensor_lower_limit sensor_upper_limit sensor_pressure sensor_pressure_min "
         "sensor_pressure_max damped_pressure bias_damped_pressure zero_correction "
         "zero_correction_value",                                                                                        ""                   },
        {u"lin_unit_relation",                kUnit,    "lin_units_edit",         "measured_parameter",                  ""                   },
        {u"percent_unit_relation",            kUnit,    "percent_unit",
         "creep_flow_supppress xy_table_X xy_table_Y",                                                                   ""                   },
        {u"pressure_unit_refresh",            kRefresh, "",                       "lin_units_edit format",               "pressure_unit_edit" },
        {u"lin_unit_refresh",                 kRefresh, "",                       "pressure_unit_edit format",           "lin_units_edit"     },
        {u"linearisation_mode_refresh",       kRefresh, "",
         "lin_units_edit lin_units pressure_unit_edit pressure_unit format display_at_04 "
         "display_at_04_OFFLINE display_at_20",                                                                          "linearisation_mode" },
        {u"bias_refresh",                     kRefresh, "",                       "lower_range_value upper_range_value", "bias_pressure"      },
        {u"current_span_refresh",             kRefresh, "",                       "upper_range_value",                   "lower_range_value"  },
        {u"display_format_refresh",           kRefresh, "",                       "format",
         "upper_range_value pressure_unit_edit display_at_20"                                                                                 },
        {u"display_at_04_refresh",            kRefresh, "",                       "display_at_20",                       "display_at_04"      },
        {u"reset_refresh",                    kRefresh, "",
         "lower_range_value upper_range_value bias_pressure pressure_damping "
         "alarm_selection_code_1 pressure_unit_edit last_diagnostic sensor_pressure_min "
         "sensor_pressure_max int_count_high temperature_value_min temperature_value_max "
         "linearisation_mode display_at_04 display_at_20 lin_units_edit density_factor "
         "creep_flow_supppress current_low_limit low_sensor_cal high_sensor_cal "
         "temperature_units_edit user_text process_connection_p process_connection_m gasket "
         "process_diaphragma fill_liquit linearization_edit_mode xy_table_index xy_table_X "
         "xy_table_Y totalizer_value tot_display_select totalizer_mode tot_conversion_fact "
         "totalizer_unit_edit max_alarm_current zero_correction_value",                                                  "default_values"     },
        {u"locking_refresh",                  kRefresh, "",                       "write_protect",                       "security_locking"   },
        {u"lintab_refresh",                   kRefresh, "",                       "xy_table_X xy_table_Y",
         "linearization_edit_mode xy_table_index"                                                                                             },
        {u"totalizer_unit_relation",          kUnit,    "totalizer_unit",         "totalizer_value",                     ""                   },
        {u"totalizer_unit_refresh",           kRefresh, "",                       "totalizer_unit",                      "totalizer_unit_edit"},
        {u"zero_correction_refresh",          kRefresh, "",
         "zero_correction_value low_sensor_cal high_sensor_cal",                                                         "zero_correction"    },
        {u"sensor_cal_refresh",               kRefresh, "",                       "zero_correction_value",
         "low_sensor_cal high_sensor_cal"                                                                                                     },
        {u"security_locking_Relation",        kRefresh, "",                       "security_locking",                    "security_locking"   },
        {u"instr_and_softw_no_ENUM_Relation", kRefresh, "",                       "instr_and_softw_no_ENUM",
         "instr_and_softw_no"                                                                                                                 },
    };
    return cases;
}

// Splits on any whitespace by stream extraction, so repeated blanks give no empty words and ""
// gives an empty vector. Example: "lin_units_edit format" becomes {"lin_units_edit", "format"}.
std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

// The reference form of dynamic_cast throws std::bad_cast when the host object is not a
// substitute::ItemRef, so a wrong class fails the test instead of being read as garbage.
const substitute::ItemRef& asRef(const host::Ref<host::ItemRef>& ref) {
    return dynamic_cast<const substitute::ItemRef&>(*ref);
}

// The variables of a list; every entry must be a variable reference.
std::vector<std::string> variablesOf(const host::Ref<host::ItemRefList>& list) {
    std::vector<std::string> out;
    for (const auto& r : dynamic_cast<const substitute::ItemRefList&>(*list).items) {
        // EXPECT rather than ASSERT, so a wrong kind is reported while the name is still collected
        // and the list comparison still runs.
        EXPECT_EQ(asRef(r).kind, host::kVariableKind);
        out.push_back(host::toUtf8(asRef(r).name));
    }
    return out;
}

// Dispatches on kind: only kUnit reaches ComputeUnitSpecifier, and any other kind, kVariableKind
// included, goes to ComputeRefreshSpecifier. The model's return value is passed through unchanged
// so tests can compare it with obj.
host::Ref<host::Object> fill(Host& host, host::ItemKind kind, const std::u16string& name,
                             host::Ref<host::Object> obj) {
    if (kind == kUnit) {
        return host.model().ComputeUnitSpecifier(host.kernel(), host.componentModel(), name, obj);
    }
    return host.model().ComputeRefreshSpecifier(host.kernel(), host.componentModel(), name, obj);
}

TEST(RelationRegistration, TwentyRelationsInOrderWithTheirKindsAndClasses) {
    // Only the host calls made by InitRelations fall between startRecording and stopRecording, so
    // the journal checked below holds nothing from setup.
    Host host; // not loaded: InitRelations alone
    host.recorder().startRecording();
    host.model().InitRelations(host.componentModel(), host.commandList(), host.relationList());
    host.recorder().stopRecording();

    const auto& listed = host.relationList()->items;
    // ASSERT, because the loop below indexes listed[i] and registry.definitions[i] for every row
    // of the table.
    ASSERT_EQ(listed.size(), relations().size());
    const auto& registry =
        dynamic_cast<substitute::ItemRegistry&>(*host.componentModel()->get_Registry());
    ASSERT_EQ(registry.definitions.size(), relations().size());
    for (std::size_t i = 0; i < relations().size(); ++i) {
        const RelationCase& c = relations()[i];
        SCOPED_TRACE(host::toUtf8(c.name));
        EXPECT_EQ(asRef(listed[i]).name, c.name);
        EXPECT_EQ(asRef(listed[i]).kind, c.kind);
        // The definition registered is bound to the very reference added to the list.
        EXPECT_EQ(registry.definitions[i]->ref, listed[i]);
        // The object registered under that kind and name must be of the class matching the kind; a
        // null or wrong-class object fails the dynamic_cast check.
        const host::Ref<host::Object> item = host.item(c.kind, c.name);
        if (c.kind == kUnit) {
            EXPECT_NE(dynamic_cast<substitute::UnitRelation*>(item.get()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<substitute::RefreshRelation*>(item.get()), nullptr);
        }
    }
    // Registering relations must add no commands to the command list.
    EXPECT_TRUE(host.commandList()->items.empty());

    const auto& journal = host.recorder().journal();
    // Each relation costs exactly six host calls, so the journal holds 6 × 20 = 120 entries; only
    // the first relation's six are spelled out. They run in this order: Define the reference, add
    // it to the list, Init the relation with it, get the registry, get the relation's definition,
    // then add that definition to the registry.
    ASSERT_EQ(journal.size(), 6 * relations().size());
    const std::vector<std::string> first(journal.begin(), journal.begin() + 6);
    EXPECT_EQ(
        first,
        (std::vector<std::string>{
            R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["temperature_units_relation",{"I4":6}]})",
            R"({"obj":"ItemList#1","member":"Add","access":"call","args":[{"obj":"ItemRef#1"},{"I4":0},{"I4":0}]})",
            R"({"obj":"UnitRelation#1","member":"Init","access":"call","args":[{"obj":"ItemRef#1"}]})",
            R"({"obj":"ComponentModel#1","member":"Registry","access":"get","result":{"obj":"ItemRegistry#1"}})",
            R"({"obj":"UnitRelation#1","member":"Definition","access":"get","result":{"obj":"ItemDefinition#1"}})",
            R"({"obj":"ItemRegistry#1","member":"Add","access":"call","args":[{"obj":"ItemDefinition#1"}]})"}));
}

TEST(RelationLists, EveryRelationHasItsMembersInOrder) {
    Host host;
    // Unlike the registration test, these tests load the host, so host.item finds the relation
    // objects.
    host.load();
    for (const RelationCase& c : relations()) {
        SCOPED_TRACE(host::toUtf8(c.name));
        const host::Ref<host::Object> obj = host.item(c.kind, c.name);
        ASSERT_TRUE(obj);
        // Filling hands back the very object it was given, not a new one.
        EXPECT_EQ(fill(host, c.kind, c.name, obj), obj);
        if (c.kind == kUnit) {
            const auto& relation = dynamic_cast<substitute::UnitRelation&>(*obj);
            // ASSERT, because the two lines below dereference unitItem.
            ASSERT_TRUE(relation.unitItem);
            EXPECT_EQ(host::toUtf8(asRef(relation.unitItem).name), c.unit);
            EXPECT_EQ(asRef(relation.unitItem).kind, host::kVariableKind);
            EXPECT_EQ(variablesOf(relation.dependentItems), words(c.members));
        } else {
            const auto& relation = dynamic_cast<substitute::RefreshRelation&>(*obj);
            EXPECT_EQ(variablesOf(relation.updateItems), words(c.members));
            EXPECT_EQ(variablesOf(relation.watchItems), words(c.watched));
        }
    }
    // Guards the longest row of the table: reset_refresh lists 39 variables.
    EXPECT_EQ(words(relations()[11].members).size(), 39U); // reset_refresh
}

// Every member is a reference of its own, also where one variable is named twice or in
// several relations, and a second call replaces the lists with new ones.
TEST(RelationLists, EveryMemberGetsANewReference) {
    Host host;
    host.load();
    // Raw pointers of every list entry; if two entries shared one reference object, the set would
    // end up smaller than total.
    std::set<const host::Object*> seen;
    std::size_t total = 0;
    // These relations name some variables more than once. pressure_unit_refresh and
    // lin_unit_refresh both update format, and security_locking_Relation has security_locking in
    // both its lists. So a shared reference would show up here.
    for (const auto* name :
         {u"pressure_unit_refresh", u"lin_unit_refresh", u"linearisation_mode_refresh",
          u"display_format_refresh", u"security_locking_Relation"}) {
        const host::Ref<host::Object> obj = host.item(kRefresh, name);
        fill(host, kRefresh, name, obj);
        const auto& relation = dynamic_cast<substitute::RefreshRelation&>(*obj);
        for (const auto* list : {&relation.updateItems, &relation.watchItems}) {
            for (const auto& r : dynamic_cast<substitute::ItemRefList&>(**list).items) {
                seen.insert(r.get());
                ++total;
            }
        }
    }
    EXPECT_EQ(seen.size(), total);

    const host::Ref<host::Object> obj = host.item(kRefresh, u"reset_refresh");
    fill(host, kRefresh, u"reset_refresh", obj);
    const auto& relation = dynamic_cast<substitute::RefreshRelation&>(*obj);
    // Holding a Ref to the first update list keeps it alive, so it can still be compared after the
    // second fill has replaced it.
    const host::Ref<host::ItemRefList> firstUpdate = relation.updateItems;
    fill(host, kRefresh, u"reset_refresh", obj);
    EXPECT_NE(relation.updateItems, firstUpdate);
    EXPECT_EQ(variablesOf(relation.updateItems), variablesOf(firstUpdate));
}

TEST(RelationLists, HostCallsOfFillingEachKind) {
    Host host;
    host.load();
    // The journal is compared whole, and the second recording starts again at ItemRef#1 and
    // ItemRefList#1. Each startRecording therefore begins an empty journal with its own object
    // numbering.
    host.recorder().startRecording();
    fill(host, kRefresh, u"security_locking_Relation",
         host.item(kRefresh, u"security_locking_Relation"));
    // For a refresh relation, each list is set on the relation before it is filled. Each member is
    // then defined, the list is read back through its getter, and the member is added. The update
    // list is done completely before the watch list is begun.
    EXPECT_EQ(
        host.recorder().journal(),
        (std::vector<std::string>{
            R"({"obj":"RefreshRelation#1","member":"UpdateItems","access":"set","args":[{"obj":"ItemRefList#1"}]})",
            R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["security_locking",{"I4":0}]})",
            R"({"obj":"RefreshRelation#1","member":"UpdateItems","access":"get","result":{"obj":"ItemRefList#1"}})",
            R"({"obj":"ItemRefList#1","member":"Add","access":"call","args":[{"obj":"ItemRef#1"}]})",
            R"({"obj":"RefreshRelation#1","member":"WatchItems","access":"set","args":[{"obj":"ItemRefList#2"}]})",
            R"({"obj":"ItemRef#2","member":"Define","access":"call","args":["security_locking",{"I4":0}]})",
            R"({"obj":"RefreshRelation#1","member":"WatchItems","access":"get","result":{"obj":"ItemRefList#2"}})",
            R"({"obj":"ItemRefList#2","member":"Add","access":"call","args":[{"obj":"ItemRef#2"}]})"}));

    host.recorder().startRecording();
    fill(host, kUnit, u"lin_unit_relation", host.item(kUnit, u"lin_unit_relation"));
    // For a unit relation, the unit variable's reference is defined and set first. Then the
    // dependent list is set, and each dependent follows the same Define, get and Add pattern as
    // above.
    EXPECT_EQ(
        host.recorder().journal(),
        (std::vector<std::string>{
            R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["lin_units_edit",{"I4":0}]})",
            R"({"obj":"UnitRelation#1","member":"UnitItem","access":"set","args":[{"obj":"ItemRef#1"}]})",
            R"({"obj":"UnitRelation#1","member":"DependentItems","access":"set","args":[{"obj":"ItemRefList#1"}]})",
            R"({"obj":"ItemRef#2","member":"Define","access":"call","args":["measured_parameter",{"I4":0}]})",
            R"({"obj":"UnitRelation#1","member":"DependentItems","access":"get","result":{"obj":"ItemRefList#1"}})",
            R"({"obj":"ItemRefList#1","member":"Add","access":"call","args":[{"obj":"ItemRef#2"}]})"}));
}

// A name that is no relation of the kind asked, in any spelling, and every name given to
// the write-as-one member, leave Obj untouched without a host call.
TEST(RelationLists, NamesOfNoRelationOfTheKindLeaveObjUntouched) {
    Host host;
    host.load();
    struct Case {
        host::ItemKind asked;
        const char16_t* name;
    };
    // Cases include the wrong kind for a real relation name, wrong letter case, a trailing blank,
    // the empty string, a variable name and an unknown name. Matching must be exact and
    // kind-specific.
    std::vector<Case> cases = {
        {kRefresh, u"temperature_units_relation"},
        {kRefresh, u"totalizer_unit_relation"   },
        {kUnit,    u"reset_refresh"             },
        {kUnit,    u"security_locking_Relation" },
        {kRefresh, u"security_locking_relation" },
        {kRefresh, u"Security_locking_Relation" },
        {kRefresh, u"RESET_REFRESH"             },
        {kRefresh, u"reset_refresh "            },
        {kUnit,    u"Lin_unit_relation"         },
        {kRefresh, u""                          },
        {kUnit,    u"pressure_unit_edit"        },
        {kRefresh, u"CALIBRATION"               },
    };
    // Every relation name, and any other name, passed to ComputeWriteAsOneSpecifier must also
    // leave obj alone.
    for (const RelationCase& c : relations()) {
        cases.push_back({host::kVariableKind, c.name}); // the write-as-one member
    }
    cases.push_back({host::kVariableKind, u"anything"});
    for (const Case& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.name));
        // Fresh objects for each case, so a change made in one case cannot be hidden or blamed on
        // another.
        const auto refresh = host.library().create<host::RefreshRelation>();
        const auto unit = host.library().create<host::UnitRelation>();
        host::Ref<host::Object> obj =
            c.asked == kUnit ? host::Ref<host::Object>(unit) : host::Ref<host::Object>(refresh);
        // A second Ref to the same object, used to detect whether the call replaced obj or
        // returned something else.
        const host::Ref<host::Object> given = obj;
        host.recorder().startRecording();
        host::Ref<host::Object> result;
        if (c.asked == host::kVariableKind) {
            result = host.model().ComputeWriteAsOneSpecifier(host.kernel(), host.componentModel(),
                                                             c.name, obj);
        } else {
            result = fill(host, c.asked, c.name, obj);
        }
        // No host call at all is recorded, not even a getter.
        EXPECT_TRUE(host.recorder().journal().empty());
        EXPECT_EQ(result, given);
        EXPECT_EQ(obj, given);
        // Both objects are checked, whichever one was passed, so neither relation gained members.
        EXPECT_FALSE(dynamic_cast<substitute::RefreshRelation&>(*refresh).updateItems);
        EXPECT_FALSE(dynamic_cast<substitute::UnitRelation&>(*unit).unitItem);
    }
}

// A relation object of the wrong class, or none, fails the member; a failing host call at any
// point fails it with that call's error.
TEST(RelationLists, HostFailuresFailTheMemberCleanly) {
    Host host;
    host.load();
    host::Ref<host::Object> nothing;
    // A null object and a refresh relation handed to the unit path both end in host::Error, not a
    // crash.
    EXPECT_THROW(fill(host, kRefresh, u"bias_refresh", nothing), host::Error);
    EXPECT_THROW(fill(host, kUnit, u"lin_unit_relation", host.item(kRefresh, u"bias_refresh")),
                 host::Error);

    // The two rows with the most members. By the call pattern recorded above,
    // measured_parameter_relation makes 45 host calls: 3 for the unit item and the dependent list,
    // plus 3 for each of its 14 dependents. That makes more than 40 counted calls the expected
    // outcome.
    for (const RelationCase& c : {relations()[1], relations()[11]}) {
        const auto totals = fault_sweep::sweep(fault_sweep::Subject{
            host::toUtf8(c.name), [&]() -> Host& { return host; },
            [&](Host& h) { fill(h, c.kind, c.name, h.item(c.kind, c.name)); }});
        EXPECT_GT(totals.calls, 40U);
    }
}

} // namespace
