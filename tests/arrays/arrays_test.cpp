/*
 * Checks how the component fills the host's item arrays and collections, and how the kernel finds
 * their contents. The tests cover the names each kind registers, element indices in the order they
 * were added, value and unit tables paired by index, and the path from an array element through a
 * collection member to a variable. They also cover exact-case member lookup, member order with
 * targets and texts, the journalled call order while an item is filled, and what happens on
 * unknown names or wrong objects. Each test loads its own Host, and the helpers cast computed
 * objects to their substitute classes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "substitute/host.h"
#include "substitute/journal_reader.h"
#include "tests/arrays/item_refs.h"

namespace {

using host::Ref;
using tests::computedAs;
using tests::kindOf;
using tests::nameOf;

// Computes the named array through computedAs and returns its elements in the list's own order.
// The reference dynamic_cast throws std::bad_cast if `elements` is not an ArrayElementList.
std::vector<substitute::ArrayElement*> elementsOf(substitute::Host& host,
                                                  std::u16string_view name) {
    auto array = computedAs<substitute::ItemArray>(host, host::kItemArrayKind, name);
    std::vector<substitute::ArrayElement*> out;
    // The list owns its elements, so the returned raw pointers are only good while the host keeps
    // the computed array.
    for (const auto& e : dynamic_cast<substitute::ArrayElementList&>(*array->elements).items) {
        out.push_back(dynamic_cast<substitute::ArrayElement*>(e.get()));
    }
    return out;
}

// Does for a collection what elementsOf does for an array: it computes the collection and returns
// its members in list order as CollectionMember pointers.
std::vector<substitute::CollectionMember*> membersOf(substitute::Host& host,
                                                     std::u16string_view name) {
    auto c = computedAs<substitute::ItemCollection>(host, host::kCollectionKind, name);
    std::vector<substitute::CollectionMember*> out;
    for (const auto& m : dynamic_cast<substitute::CollectionMemberList&>(*c->members).items) {
        out.push_back(dynamic_cast<substitute::CollectionMember*>(m.get()));
    }
    return out;
}

// Expands the compact order notation "a, b, c to d" into the indices one by one.
std::vector<int> expand(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    for (auto [from, to] : runs) {
        // A run may count up or down, and both the step and the end test follow whether from <=
        // to. For example, {150, 148} yields 150, 149, 148, {5, 5} yields 5 alone, and {1, 2}
        // yields 1, 2.
        for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) {
            out.push_back(i);
        }
    }
    return out;
}

// Decodes the recorder's journal into calls, each with its object, member, access and arguments.
// Only calls made after startRecording appear, so a test starts recording just before the compute
// it means to look at.
std::vector<substitute::JournalCall> journal(substitute::Host& host) {
    return substitute::readJournal(host.recorder().journal());
}

// Each kind lists its names in registration order: five arrays and three collections, and no name
// appears under both kinds.
TEST(ItemArrays, RegisteredInOrderWithTheirKinds) {
    substitute::Host host;
    host.load();
    EXPECT_EQ(host.names(host::kItemArrayKind),
              (std::vector<std::u16string>{u"dynamic_variables", u"hart_var", u"variable_array_val",
                                           u"variable_array_unit", u"format_table"}));
    EXPECT_EQ(host.names(host::kCollectionKind),
              (std::vector<std::u16string>{u"var_collection_level_1", u"temperature", u"DTMData"}));
}

// Element indices are compared in the order they were added, not in sorted order. For example,
// variable_array_val starts 150, 149, 148, then 84 down to 80. Both parameter tables hold the same
// index set, but the unit table adds 50 and 49 first and keeps 48 and 51..53 for later.
TEST(ItemArrays, ElementsInInsertionOrder) {
    substitute::Host host;
    host.load();
    struct Case {
        std::u16string_view array;
        std::vector<int> order;
    };
    const std::vector<Case> cases{
        {u"dynamic_variables",   {1, 2}                                              },
        {u"hart_var",            {0}                                                 },
        {u"format_table",        {0}                                                 },
        {u"variable_array_val",  expand({{150, 148},
                                        {84, 80},
                                        {153, 151},
                                        {57, 54},
                                        {1, 2},
                                        {5, 5},
                                        {8, 9},
                                        {32, 37},
                                        {39, 41},
                                        {48, 53},
                                        {113, 117},
                                        {120, 121},
                                        {161, 168}})  },
        {u"variable_array_unit", expand({{50, 49},
                                         {150, 148},
                                         {84, 80},
                                         {153, 151},
                                         {57, 54},
                                         {1, 2},
                                         {5, 5},
                                         {8, 9},
                                         {32, 37},
                                         {39, 41},
                                         {48, 48},
                                         {51, 53},
                                         {113, 117},
                                         {120, 121},
                                         {161, 168}})},
    };
    for (const auto& c : cases) {
        std::vector<int> indices;
        // elementsOf computes the array again for each case, so every case reads a freshly
        // computed array.
        for (const auto* e : elementsOf(host, c.array)) {
            indices.push_back(e->index);
        }
        // The array's name is streamed as UTF-8, so a failing comparison says which case it came
        // from.
        EXPECT_EQ(indices, c.order) << host::toUtf8(c.array);
    }
    // The runs of variable_array_val add up to 50 (3+5+3+4+2+1+2+6+3+6+5+2+8), so this count also
    // checks that no element is doubled or lost beyond what the index list shows.
    EXPECT_EQ(elementsOf(host, u"variable_array_val").size(), 50U);
}

TEST(ItemArrays, ParameterTablesPairValueAndUnitByNumber) {
    substitute::Host host;
    host.load();
    const auto val = elementsOf(host, u"variable_array_val");
    const auto unit = elementsOf(host, u"variable_array_unit");
    auto at = [](const std::vector<substitute::ArrayElement*>& list, int index) {
        for (const auto* e : list) {
            if (e->index == index) {
                return nameOf(e->ref);
            }
        }
        return std::u16string(u"<none>");
    };
    struct Case {
        int index;
        std::u16string_view value, unit;
    };
    for (const Case& c : std::vector<Case>{
             {1,   u"lower_range_value",    u"pressure_unit"     },
             {48,  u"linearisation_mode",   u"linearisation_mode"},
             {49,  u"display_at_04",        u"lin_units_edit"    },
             {53,  u"creep_flow_supppress", u"percent_unit"      },
             {80,  u"totalizer_value",      u"totalizer_unit"    },
             {114, u"simulation_current",   u"current_unit"      },
             {168, u"fill_liquit",          u"nul_unit"          },
             {3,   u"<none>",               u"<none>"            },
             {169, u"<none>",               u"<none>"            }
    }) {
        EXPECT_EQ(at(val, c.index), c.value) << c.index;
        EXPECT_EQ(at(unit, c.index), c.unit) << c.index;
    }
    // Every element of both tables designates a variable, and each has an empty description and
    // help text.
    for (const auto* list : {&val, &unit}) {
        for (const auto* e : *list) {
            EXPECT_EQ(kindOf(e->ref), host::kVariableKind);
            EXPECT_EQ(e->description, u"");
            EXPECT_EQ(e->help, u"");
        }
    }
}

TEST(ItemArrays, DynamicVariablesLeadThroughCollectionsToVariables) {
    substitute::Host host;
    host.load();
    const auto& kernel = host.kernel();
    // An ItemRef defined by name and kind lets the kernel resolve the array. The element lookups
    // below then go through that array's definition.
    Ref<host::ItemRef> arrayRef = host.library().create<host::ItemRef>();
    arrayRef->Define(u"dynamic_variables", host::kItemArrayKind);
    const auto array = kernel->GetArray(arrayRef)->get_Definition()->get_AsArray();

    // GetArrayElement takes the element index as int16, not a position in the list. Index 1 leads
    // to a collection, whose members are then looked up by name.
    const auto pv = kernel->GetArrayElement(array, std::int16_t{1});
    ASSERT_TRUE(pv);
    EXPECT_EQ(nameOf(pv->get_Ref()), u"var_collection_level_1");
    EXPECT_EQ(kindOf(pv->get_Ref()), host::kCollectionKind);
    const auto percent = kernel->GetCollectionMember(pv->get_AsCollection(), u"PERCENT_RANGE");
    ASSERT_TRUE(percent);
    EXPECT_EQ(nameOf(percent->get_Ref()), u"percent_range");
    EXPECT_EQ(kindOf(percent->get_Ref()), host::kVariableKind);

    const auto sv = kernel->GetArrayElement(array, std::int16_t{2});
    ASSERT_TRUE(sv);
    EXPECT_EQ(nameOf(sv->get_Ref()), u"temperature");
    const auto units = kernel->GetCollectionMember(sv->get_AsCollection(), u"DIGITAL_UNITS");
    ASSERT_TRUE(units);
    EXPECT_EQ(nameOf(units->get_Ref()), u"temperature_units_edit");

    // dynamic_variables holds indices 1 and 2 only, so 0 and 3 give an empty result rather than an
    // error.
    EXPECT_FALSE(kernel->GetArrayElement(array, std::int16_t{0}));
    EXPECT_FALSE(kernel->GetArrayElement(array, std::int16_t{3}));
}

TEST(Collections, MemberNamesAreCaseSensitive) {
    substitute::Host host;
    host.load();
    // The view is taken from the registered object before the collection is computed, and every
    // lookup below goes through that view.
    const auto view = host.find(u"DTMData", host::kCollectionKind)->get_AsCollection();
    host.computed(host::kCollectionKind, u"DTMData");
    struct Case {
        std::u16string_view member, designates;
    };
    // Member names match only when they are exactly equal. Another case and a trailing space find
    // nothing, while the exact "ADDRESSNr" finds polling_address.
    for (const Case& c : std::vector<Case>{
             {u"TAG",       u"tag"            },
             {u"ADDRESSNr", u"polling_address"},
             {u"ADDRESSNR", u""               },
             {u"AddressNr", u""               },
             {u"tag",       u""               },
             {u"TAG ",      u""               }
    }) {
        const auto found = host.kernel()->GetCollectionMember(view, std::u16string(c.member));
        // A missing member maps to an empty name, so it compares equal to an empty expected
        // designation.
        EXPECT_EQ(found ? nameOf(found->get_Ref()) : u"", c.designates) << host::toUtf8(c.member);
    }
}

TEST(Collections, MembersInOrderWithTargetsAndTexts) {
    substitute::Host host;
    host.load();
    struct Case {
        std::u16string_view collection;
        std::vector<std::u16string> members, targets;
    };
    // Members keep their declared order, and targets may repeat: SENSOR_UNITS and RANGE_UNITS of
    // the first collection both lead to pressure_unit.
    const std::vector<Case> cases{
        {u"var_collection_level_1",
         {u"DIGITAL_UNITS", u"DIGITAL_VALUE", u"ANALOG_VALUE", u"PERCENT_RANGE", u"SENSOR_UNITS",
          u"UPPER_SENSOR_LIMIT", u"LOWER_SENSOR_LIMIT", u"MINIMUM_SPAN", u"SENSOR_SERIAL_NUMBER",
          u"ALARM_CODE", u"TRANSFER_FUNCTION", u"RANGE_UNITS", u"UPPER_RANGE_VALUE",
          u"LOWER_RANGE_VALUE", u"DAMPING_VALUE"},
         {u"lin_units", u"measured_parameter", u"output_current", u"percent_range",
          u"pressure_unit", u"sensor_upper_limit", u"sensor_lower_limit", u"sensor_minimum_span",
          u"sensor_serial_number", u"alarm_selection_code_1", u"output_transfer_function",
          u"pressure_unit", u"upper_range_value", u"lower_range_value", u"pressure_damping"}},
        {u"temperature",
         {u"DIGITAL_UNITS", u"DIGITAL_VALUE"},
         {u"temperature_units_edit", u"temperature_value"}                                  },
        {u"DTMData",                {u"TAG", u"ADDRESSNr"}, {u"tag", u"polling_address"}    },
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> members, targets;
        for (const auto* m : membersOf(host, c.collection)) {
            members.emplace_back(m->memberName);
            targets.push_back(nameOf(m->ref));
            EXPECT_EQ(kindOf(m->ref), host::kVariableKind);
        }
        EXPECT_EQ(members, c.members);
        EXPECT_EQ(targets, c.targets);
    }
    // The help texts of the secondary variable's members are those words exactly, and its
    // value keeps the older German section form.
    const auto temperature = membersOf(host, u"temperature");
    EXPECT_EQ(temperature[0]->help, u"temperature_digital_units_help");
    EXPECT_EQ(temperature[1]->help, u"temperature_digital_value_help");
    EXPECT_EQ(temperature[1]->description, u"SENSOR TEMPERAT.|049SENSOR TEMPERAT.");
    // None of the first collection's members carries a help text.
    for (const auto* m : membersOf(host, u"var_collection_level_1")) {
        EXPECT_EQ(m->help, u"");
    }
}

TEST(Collections, LabelComesBeforeTheMemberListAndDTMDataHasNone) {
    substitute::Host host;
    host.load();
    struct Case {
        std::u16string collection;
        std::optional<std::u16string> label;
    };
    for (const auto& c : std::vector<Case>{
             {u"var_collection_level_1", u"Lvl|fr|Niveau|de|Füllstand|kt|reberu"                      },
             {u"temperature",            u"Snsr temp|fr|Temp capt|de|Sensortemperatur|kt|sennsa- onndo"},
             {u"DTMData",                std::nullopt                                                  }
    }) {
        // Recording starts afresh for each collection, so the journal holds only the calls of this
        // one compute. The object is expected under the name ItemCollection#1 in every pass.
        host.recorder().startRecording();
        host.compute(host::kCollectionKind, c.collection);
        const auto lines = journal(host);
        ASSERT_FALSE(lines.empty());
        // -1 means the call was not seen. membersAt keeps only the first Set of Members, and
        // labels counts every Label call, so a repeated label would show.
        int labelAt = -1, membersAt = -1, labels = 0;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const auto& l = lines[static_cast<std::size_t>(i)];
            if (l.obj == "ItemCollection#1" && l.member == "Label") {
                labelAt = i;
                ++labels;
            }
            if (l.obj == "ItemCollection#1" && l.member == "Members" &&
                l.access == substitute::Access::Set && membersAt < 0) {
                membersAt = i;
            }
        }
        // Where a label is expected, it is the very first journalled call and comes before the
        // Members set. Its single argument is the whole multi-language label as UTF-8 text.
        if (c.label) {
            EXPECT_EQ(labels, 1);
            EXPECT_EQ(labelAt, 0);
            EXPECT_EQ(lines[0].args.at(0).text, host::toUtf8(*c.label));
            EXPECT_GT(membersAt, labelAt);
        } else {
            EXPECT_EQ(labels, 0) << "DTMData has no label";
        }
    }
}

TEST(ItemArrays, ElementCallsFollowTheFillingOrder) {
    substitute::Host host;
    host.load();
    host.recorder().startRecording();
    // hart_var has a single element (index 0), so the journal shows one full filling sequence. A
    // new list is set, the element gets its index, reference, description and help, and only then
    // is the list fetched back and the element added.
    host.compute(host::kItemArrayKind, u"hart_var");
    std::vector<std::string> calls;
    for (const auto& l : journal(host)) {
        calls.push_back(l.obj + "." + l.member + ":" +
                        std::string(substitute::accessName(l.access)));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "ItemArray#1.Elements:set", "ArrayElement#1.Index:let",
                         "ItemRef#1.Define:call", "ArrayElement#1.Ref:set",
                         "ArrayElement#1.Description:let", "ArrayElement#1.Help:let",
                         "ItemArray#1.Elements:get", "ArrayElementList#1.Add:call"}));
    const auto lines = journal(host);
    EXPECT_EQ(lines[0].args.at(0).json, R"({"obj":"ArrayElementList#1"})");
    EXPECT_EQ(lines[2].argsJson(), R"(["tag",{"I4":0}])");
    EXPECT_EQ(lines[4].args.at(0).text, "Tag|fr|Référence|de|Instr.kennzeichen|kt|tagu");
    EXPECT_EQ(lines[7].argsJson(), R"([{"obj":"ArrayElement#1"},{"I4":0},{"I4":0}])");
}

TEST(ItemArrays, UnregisteredOrMiscasedNamesLeaveObjUntouched) {
    substitute::Host host;
    host.load();
    Ref<host::Object> array = host.library().create<host::ItemArray>();
    Ref<host::Object> collection = host.library().create<host::ItemCollection>();
    host.recorder().startRecording();
    // None of these names matches a registered array exactly: a different case, a trailing space,
    // and the empty name all fail to match. Each call returns the very object passed in.
    for (const auto* name : {u"Hart_var", u"DYNAMIC_VARIABLES", u"format_table ", u""}) {
        Ref<host::Object> obj = array;
        EXPECT_EQ(host.model().ComputeArrayAttrs(host.kernel(), host.componentModel(), name, obj),
                  array);
    }
    // dtmdata and Temperature differ only in case, and hart_var is an array, not a collection. All
    // three leave the collection as it was passed.
    for (const auto* name : {u"dtmdata", u"Temperature", u"hart_var"}) {
        Ref<host::Object> obj = collection;
        EXPECT_EQ(
            host.model().ComputeCollectionAttrs(host.kernel(), host.componentModel(), name, obj),
            collection);
    }
    // No call reached any object for any of the unknown names, so nothing was set on either
    // object.
    EXPECT_TRUE(host.recorder().journal().empty());
}

TEST(ItemArrays, ObjOfTheWrongKindFailsTheMemberCleanly) {
    substitute::Host host;
    host.load();
    // A Menu is not an array, and a null Ref is no object at all. The compute then throws
    // host::Error instead of filling anything.
    Ref<host::Object> menu = host.library().create<host::Menu>();
    Ref<host::Object> nothing;
    EXPECT_THROW(
        host.model().ComputeArrayAttrs(host.kernel(), host.componentModel(), u"hart_var", menu),
        host::Error);
    EXPECT_THROW(host.model().ComputeCollectionAttrs(host.kernel(), host.componentModel(),
                                                     u"DTMData", nothing),
                 host::Error);
}

} // namespace
