/*
 * Checks how ComputeCmdAttrs resolves the references in command transactions: indexed array
 * elements, members of dynamic_variables elements, and objects the host may fail to return. Each
 * case sets host values or alters arrays and collections, then builds one command through
 * tests::CommandHost. It compares the rendered request and reply with the reported error messages
 * and with counts of host calls in the recorder's journal. A reference that fails to resolve
 * reports an error with a source position and leaves a <null> item. A Nothing where an object is
 * required throws host::Error instead, and a fault sweep fails each host call in turn.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/commands/command_host.h"
#include "tests/foundation/fault_sweep.h"

namespace {

// Suffixes of the reported messages; each follows a file and position built by at().
const std::u16string kNothing = u": reference evaluates to Nothing";
const std::u16string kNotVariable = u": reference must evaluate to variable";

// Joins a file and a position with a colon; the positions carry their own spacing, so at(f, u"
// 709, 36") yields f followed by ": 709, 36".
std::u16string at(std::u16string_view file, std::u16string_view lineAndColumn) {
    return std::u16string(file) + u":" + std::u16string(lineAndColumn);
}
// Each of these helpers prefixes one definition file to a position; the path strings are used
// exactly as written.
std::u16string univ5(std::u16string_view p) {
    return at(uR"(00\\02\\0501\\UNIV5)", p);
}
std::u16string common7(std::u16string_view p) {
    return at(uR"(00\\03\\0701\\COMMON7)", p);
}
std::u16string vr070202(std::u16string_view p) {
    return at(uR"(11\\07\\0202\\VR070202)", p);
}
std::u16string vr070702(std::u16string_view p) {
    return at(uR"(11\\07\\0702\\VR070702)", p);
}

// How often the journal shows that member with that access.
int journalCount(substitute::Host& host, std::string_view member,
                 std::string_view access = "call") {
    // Matches the fragment "member":"X","access":"Y" of the journal's JSON lines, so it relies on
    // member directly preceding access with no spaces between.
    const std::string key =
        "\"member\":\"" + std::string(member) + "\",\"access\":\"" + std::string(access) + "\"";
    int n = 0;
    for (const auto& line : host.recorder().journal()) {
        // Counts matching lines, one per recorded access, not occurrences within a line.
        n += line.find(key) != std::string::npos ? 1 : 0;
    }
    return n;
}

// Indexed references follow the index variable's value at the time of the call. Items are
// made last item first, so within one list the later item reports first.
TEST(CommandReferences, IndexedElementsFollowTheIndexValue) {
    struct Case {
        std::u16string command;
        std::int32_t index;
        std::vector<std::u16string> replies;  // transactions' replies in the table notation
        std::vector<std::u16string> messages; // in the order they are reported
    };
    // Indexes 49 and 48 resolve every indexed item, each to a different element. Index 3 resolves
    // none of them, giving <null> items and four messages. The last reply does not depend on the
    // index. write_unit_parameter gives the same seven messages for 3 and for 169.
    const std::vector<Case> cases{
        {u"read_unit_parameter",
         49,  {u"response_code, device_status, variable_array_index, lin_units_edit, display_at_04",
          u"response_code, device_status, variable_array_index, lin_units_edit, "
          u"security_locking_DIAGNOSTIC",
          u"response_code, device_status, variable_array_index, lin_units_edit, "
          u"instr_and_softw_no_DIAGNOSTIC",
          u"response_code, device_status, variable_array_index, lin_units, "
          u"display_at_04_OFFLINE"},
         {}                                                                  },
        {u"read_unit_parameter",
         48,  {u"response_code, device_status, variable_array_index, linearisation_mode, "
          u"linearisation_mode",
          u"response_code, device_status, variable_array_index, linearisation_mode, "
          u"security_locking_DIAGNOSTIC",
          u"response_code, device_status, variable_array_index, linearisation_mode, "
          u"instr_and_softw_no_DIAGNOSTIC",
          u"response_code, device_status, variable_array_index, lin_units, "
          u"display_at_04_OFFLINE"},
         {}                                                                  },
        {u"read_unit_parameter",
         3,   {u"response_code, device_status, variable_array_index, <null>, <null>",
          u"response_code, device_status, variable_array_index, <null>, "
          u"security_locking_DIAGNOSTIC",
          u"response_code, device_status, variable_array_index, <null>, "
          u"instr_and_softw_no_DIAGNOSTIC",
          u"response_code, device_status, variable_array_index, lin_units, "
          u"display_at_04_OFFLINE"},
         {vr070702(u" 709, 36") + kNothing, vr070702(u" 708, 37") + kNothing,
          vr070702(u" 724, 37") + kNothing, vr070702(u" 740, 37") + kNothing}},
        {u"write_unit_parameter",
         3,   {u"response_code, device_status, variable_array_index, <null>, <null>",
          u"response_code, device_status, variable_array_index, <null>, "
          u"security_locking_DIAGNOSTIC",
          u"response_code, device_status, variable_array_index, lin_units_edit, "
          u"display_at_04_OFFLINE"},
         {vr070702(u" 790, 36") + kNothing, vr070702(u" 789, 37") + kNothing,
          vr070702(u" 798, 36") + kNothing, vr070702(u" 797, 37") + kNothing,
          vr070702(u" 808, 36") + kNothing, vr070702(u" 807, 37") + kNothing,
          vr070702(u" 815, 37") + kNothing}                                  },
        {u"write_unit_parameter",
         169, {u"response_code, device_status, variable_array_index, <null>, <null>",
          u"response_code, device_status, variable_array_index, <null>, "
          u"security_locking_DIAGNOSTIC",
          u"response_code, device_status, variable_array_index, lin_units_edit, "
          u"display_at_04_OFFLINE"},
         {vr070702(u" 790, 36") + kNothing, vr070702(u" 789, 37") + kNothing,
          vr070702(u" 798, 36") + kNothing, vr070702(u" 797, 37") + kNothing,
          vr070702(u" 808, 36") + kNothing, vr070702(u" 807, 37") + kNothing,
          vr070702(u" 815, 37") + kNothing}                                  },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(host::toUtf8(c.command) + " with index " + std::to_string(c.index));
        tests::CommandHost fixture;
        // The index is set before recording starts, so the journal counts only calls made by the
        // build.
        fixture.host.setValue(u"variable_array_index", c.index);
        fixture.host.recorder().startRecording();
        const auto command = fixture.build(c.command);
        std::vector<std::u16string> replies;
        for (const auto* t : tests::transactionsOf(*command)) {
            replies.push_back(tests::render(t->reply));
        }
        EXPECT_EQ(replies, c.replies);
        EXPECT_EQ(fixture.host.errors(), c.messages);
        // Each message comes from its own ReportError call, never from a batched one.
        EXPECT_EQ(journalCount(fixture.host, "ReportError"), static_cast<int>(c.messages.size()));
    }
}

// Index 3 resolves nothing in the first request, yet the items keep their (index, info) and (info)
// flags. The third transaction's request starts with the constant 49 and does not depend on the
// index.
TEST(CommandReferences, WriteRequestKeepsItsFlagsWhenTheIndexIsNoKey) {
    tests::CommandHost fixture;
    fixture.host.setValue(u"variable_array_index", std::int32_t{3});
    const auto command = fixture.build(u"write_unit_parameter");
    const auto transactions = tests::transactionsOf(*command);
    ASSERT_EQ(transactions.size(), 3U);
    EXPECT_EQ(tests::render(transactions[0]->request),
              u"variable_array_index (index, info), <null> (info), <null>");
    EXPECT_EQ(tests::render(transactions[2]->request),
              u"49, lin_units_edit (info), display_at_04_OFFLINE");
}

// Every indexed item reads the index afresh and looks its own array up.
TEST(CommandReferences, EachIndexedItemReadsTheIndexAgain) {
    tests::CommandHost fixture;
    fixture.host.setValue(u"variable_array_index", std::int32_t{49});
    fixture.host.recorder().startRecording();
    fixture.build(u"write_unit_parameter");
    // write_unit_parameter has seven indexed items, and each makes one call of each kind. So
    // neither the index value nor the array is reused from item to item.
    EXPECT_EQ(journalCount(fixture.host, "GetVariable"), 7);
    EXPECT_EQ(journalCount(fixture.host, "Value", "get"), 7);
    EXPECT_EQ(journalCount(fixture.host, "GetArray"), 7);
    EXPECT_EQ(journalCount(fixture.host, "GetArrayElement"), 7);
    // Index 49 resolves every one of the seven items.
    EXPECT_TRUE(fixture.host.errors().empty());
}

TEST(CommandReferences, FormatTableHasOnlyElementZero) {
    struct Case {
        std::int32_t index;
        std::u16string reply;
        std::vector<std::u16string> messages;
    };
    // Only element 0 exists. Both 1 and the negative -1 miss it, giving a <null> item and the same
    // single message.
    for (const Case& c : std::vector<Case>{
             {0,  u"response_code, device_status, format_table_index, format", {}                                },
             {1,
              u"response_code, device_status, format_table_index, <null>",     {vr070202(u"2425, 22") + kNothing}},
             {-1,
              u"response_code, device_status, format_table_index, <null>",     {vr070202(u"2425, 22") + kNothing}}
    }) {
        SCOPED_TRACE(c.index);
        tests::CommandHost fixture;
        fixture.host.setValue(u"format_table_index", c.index);
        const auto command = fixture.build(u"read_display_format");
        const auto transactions = tests::transactionsOf(*command);
        ASSERT_EQ(transactions.size(), 1U);
        // The request names the index variable whether or not the element exists.
        EXPECT_EQ(tests::render(transactions[0]->request), u"format_table_index (index, info)");
        EXPECT_EQ(tests::render(transactions[0]->reply), c.reply);
        EXPECT_EQ(fixture.host.errors(), c.messages);
    }
}

// Replaces the item a member designates with a collection, which is not a variable.
void designateCollection(tests::CommandHost& fixture, std::u16string_view member) {
    // Fetches the computed collection whose member list is edited below.
    auto collection = tests::computedAs<substitute::ItemCollection>(
        fixture.host, host::kCollectionKind, u"var_collection_level_1");
    for (const auto& m :
         dynamic_cast<substitute::CollectionMemberList&>(*collection->members).items) {
        auto& entry = dynamic_cast<substitute::CollectionMember&>(*m);
        // Only the member whose name matches is changed; if none matches, the collection is left
        // as it was.
        if (entry.memberName == member) {
            // The new ItemRef is of collection kind, so a lookup through this member yields
            // something that is not a variable.
            entry.ref = fixture.host.library().create<host::ItemRef>();
            entry.ref->Define(u"temperature", host::kCollectionKind);
        }
    }
}

// Element-and-member references through dynamic_variables: a missing element reports twice
// and never asks for the member; a missing member reports once; a member that is not a
// variable reports the second message. The item stays, with a null Ref.
TEST(CommandReferences, MembersOfTheDynamicVariables) {
    struct Case {
        std::string what;
        std::function<void(tests::CommandHost&)> arrange;
        std::u16string command;
        std::u16string request, reply;
        std::vector<std::u16string> messages;
        // The number of GetCollectionMember calls the build is expected to make.
        int memberLookups;
    };
    // When an element is missing, each affected item reports twice and makes no member lookup, so
    // read_pv shows four messages and zero lookups. A missing member costs one lookup and one
    // message per item that names it, in the request as in the reply.
    const std::vector<Case> cases{
        {"all present",
         [](tests::CommandHost&) {},
         u"read_pv",                                                                                         u"",
         u"response_code, device_status, lin_units, measured_parameter",                                                                                                    {},
         2},
        {"element 1 missing",
         [](tests::CommandHost& f) { f.host.dropArrayElement(u"dynamic_variables", 1); },
         u"read_pv",                                                                                         u"",
         u"response_code, device_status, <null>, <null>",                                                                                                                   {univ5(u" 668,132") + kNothing, univ5(u" 668,132") + kNothing,
          univ5(u" 668, 94") + kNothing, univ5(u" 668, 94") + kNothing},
         0},
        {"element 2 missing",
         [](tests::CommandHost& f) { f.host.dropArrayElement(u"dynamic_variables", 2); },
         u"read_dynamic_variables_and_pv_current",                                                           u"",
         u"response_code, device_status, output_current, lin_units, measured_parameter, <null>, "
         u"<null>",                                                                                                                                                         {vr070202(u" 143, 39") + kNothing, vr070202(u" 143, 39") + kNothing,
          vr070202(u" 142, 39") + kNothing, vr070202(u" 142, 39") + kNothing},
         3},
        {"member missing",
         [](tests::CommandHost& f) {
             f.host.dropCollectionMember(u"var_collection_level_1", u"DIGITAL_VALUE");
         },                                                                               u"read_pv",
         u"",                                                                                                           u"response_code, device_status, lin_units, <null>",
         {univ5(u" 668,132") + kNothing},
         2},
        {"member missing in request and reply",
         [](tests::CommandHost& f) {
             f.host.dropCollectionMember(u"var_collection_level_1", u"DIGITAL_UNITS");
         },                                                                               u"write_pv_units",
         u"<null>",                                                                                                     u"response_code, device_status, <null>",
         {common7(u" 440, 48") + kNothing, common7(u" 445, 78") + kNothing},
         2},
        {"member not a variable",
         [](tests::CommandHost& f) { designateCollection(f, u"DAMPING_VALUE"); },
         u"write_pv_damping_value",                                                                          u"<null>",
         u"response_code, device_status, <null>",                                                                                                                           {common7(u" 130, 48") + kNotVariable, common7(u" 135, 78") + kNotVariable},
         2},
        {"member not a variable among others",
         [](tests::CommandHost& f) { designateCollection(f, u"RANGE_UNITS"); },
         u"read_pv_output_info",                                                                             u"",
         u"response_code, device_status, alarm_selection_code_1, output_transfer_function, "
         u"<null>, upper_range_value, lower_range_value, pressure_damping, write_protect, "
         u"private_label_distributor",                                                                                                                                      {univ5(u" 998, 64") + kNotVariable},
         6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tests::CommandHost fixture;
        // The arrangement runs before recording starts, so its own host calls stay out of the
        // counts.
        c.arrange(fixture);
        fixture.host.recorder().startRecording();
        const auto command = fixture.build(c.command);
        const auto transactions = tests::transactionsOf(*command);
        ASSERT_EQ(transactions.size(), 1U);
        EXPECT_EQ(tests::render(transactions[0]->request), c.request);
        EXPECT_EQ(tests::render(transactions[0]->reply), c.reply);
        EXPECT_EQ(fixture.host.errors(), c.messages);
        EXPECT_EQ(journalCount(fixture.host, "ReportError"), static_cast<int>(c.messages.size()));
        EXPECT_EQ(journalCount(fixture.host, "GetCollectionMember"), c.memberLookups);
        // Every reply item, resolved or <null>, ends up with mask 0.
        for (const auto* item : tests::itemsOf(transactions[0]->reply)) {
            EXPECT_EQ(item->mask, 0);
        }
    }
}

// A Nothing from the host where the definition relies on an object fails the member with
// host::Error naming what the host did not find; nothing crashes.
TEST(CommandReferences, NothingFromTheHostFailsTheMemberCleanly) {
    // Returns the message of the host::Error thrown and checks its code is kPointerError. Returns
    // "no error" if nothing is thrown; any other exception type escapes and fails the test.
    const auto failure = [](substitute::Host& host, const std::u16string& command,
                            host::Ref<host::Object>& obj) -> std::u16string {
        try {
            host.model().ComputeCmdAttrs(host.kernel(), host.componentModel(), command, obj);
        } catch (const host::Error& e) {
            EXPECT_EQ(e.code(), host::kPointerError);
            return e.message();
        }
        return u"no error";
    };
    {
        // Without registered arrays the Kernel finds no dynamic_variables.
        substitute::Host host;
        // Only commands are registered and the host is not loaded, so no array exists to be found.
        host.model().InitCommands(host.componentModel(), host.commandList(), host.relationList());
        host::Ref<host::Object> obj = host.item(host::kCommandKind, u"read_pv");
        EXPECT_EQ(failure(host, u"read_pv", obj),
                  u"Kernel.GetArray returned Nothing for dynamic_variables");
    }
    {
        // Without registered variables the Kernel finds no index variable.
        substitute::Host host;
        host.model().InitCommands(host.componentModel(), host.commandList(), host.relationList());
        // Arrays are registered but variables are not, so the array lookup succeeds and the lookup
        // of the index variable fails.
        host.model().InitArrays(host.componentModel(), host.commandList(), host.relationList());
        host::Ref<host::Object> obj = host.item(host::kCommandKind, u"read_unit_parameter");
        EXPECT_EQ(failure(host, u"read_unit_parameter", obj),
                  u"Kernel.GetVariable returned Nothing for variable_array_index");
        // What was set before the failure stays set.
        const auto* command = dynamic_cast<substitute::Command*>(obj.get());
        // The command number was stored before the index lookup failed and is not rolled back.
        EXPECT_EQ(command->number, 144);
    }
    {
        substitute::Host host;
        host.load();
        // A null object, and below an object of the wrong type (a Menu), both throw host::Error;
        // only the exception type is checked here.
        host::Ref<host::Object> nothing;
        EXPECT_THROW(host.model().ComputeCmdAttrs(host.kernel(), host.componentModel(),
                                                  u"read_message", nothing),
                     host::Error);
        host::Ref<host::Object> menu = host.library().create<host::Menu>();
        EXPECT_THROW(host.model().ComputeCmdAttrs(host.kernel(), host.componentModel(),
                                                  u"read_message", menu),
                     host::Error);
    }
}

// A failing host call at any position ends the build with that failure.
TEST(CommandReferences, FailureAtEveryHostCallEndsTheBuild) {
    for (const auto* name : {u"read_pv", u"write_unit_parameter"}) {
        // A fresh host for every run, holding a new Command object as a host does.
        std::unique_ptr<tests::CommandHost> fixture;
        host::Ref<host::Object> obj;
        // The sweep's first function makes a fresh host and object for each run, and its second
        // performs the build the sweep makes fail at successive host calls.
        const auto totals = fault_sweep::sweep(fault_sweep::Subject{
            host::toUtf8(name),
            [&]() -> substitute::Host& {
                obj = nullptr;
                fixture = std::make_unique<tests::CommandHost>();
                // Index 3 makes write_unit_parameter's indexed references fail, so the
                // error-reporting calls are swept too.
                fixture->host.setValue(u"variable_array_index", std::int32_t{3});
                obj = fixture->host.library().create<host::Command>();
                return fixture->host;
            },
            [&](substitute::Host& h) {
                h.model().ComputeCmdAttrs(h.kernel(), h.componentModel(), name, obj);
            }});
        // The sweep must have visited more than twenty host calls, so an almost empty sweep cannot
        // pass.
        EXPECT_GT(totals.calls, 20U);
        obj = nullptr;
        fixture.reset();
    }
}

} // namespace
