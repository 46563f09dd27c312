/*
 * Checks how command definitions are registered and then built. Registration on a bare host leaves
 * each Command empty and records six host calls per command. ComputeCmdAttrs then fills in the
 * number, operation, transactions and response codes, or leaves the object alone for a name it
 * does not know. The tests inspect the resulting objects through tests:: helpers and the
 * recorder's journal of host calls. The tests that build set the index variables on the host
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/commands/command_host.h"
#include "text/localized_text.h"

namespace {

// The registry's order (the order of tests/golden/commands/layouts.txt) is the command list's.
TEST(Commands, RegisteredInOrderIntoTheCommandListWithoutAttributes) {
    substitute::Host host;
    host.load();
    // The registry's names are the expected list; asserting it is non-empty keeps the equality
    // below from passing on two empty lists.
    const std::vector<std::u16string> expected = host.names(host::kCommandKind);
    ASSERT_FALSE(expected.empty());

    std::vector<std::u16string> listed;
    // The reference dynamic_cast throws std::bad_cast if the command list is not an ItemList, so a
    // wrong list type fails the test instead of crashing it.
    for (const auto& ref : dynamic_cast<substitute::ItemList&>(*host.commandList()).items) {
        listed.push_back(tests::nameOf(ref));
        EXPECT_EQ(tests::kindOf(ref), host::kCommandKind);
    }
    EXPECT_EQ(listed, expected);

    // Registration alone sets no optional attribute and adds no transactions or codes;
    // ComputeCmdAttrs, used in the later tests, is what fills them.
    for (const auto& name : expected) {
        const auto* command =
            dynamic_cast<substitute::Command*>(host.item(host::kCommandKind, name).get());
        ASSERT_NE(command, nullptr);
        EXPECT_FALSE(command->number.has_value());
        EXPECT_FALSE(command->operation.has_value());
        EXPECT_TRUE(tests::transactionsOf(*command).empty());
        EXPECT_TRUE(tests::codesOf(*command).empty());
    }
}

// Each command: a new Command, a new ItemRef naming it (kind 1), appended to the command list,
// Init, then its Definition to the registry. The relation list is not touched.
TEST(Commands, RegistrationCallsPerCommand) {
    substitute::Host host;
    // Recording starts on a fresh host that has not been loaded, so the journal holds only the
    // calls made by InitCommands.
    host.recorder().startRecording();
    host.model().InitCommands(host.componentModel(), host.commandList(), host.relationList());
    std::vector<std::string> calls;
    for (const auto& line : host.recorder().journal()) {
        calls.push_back(line);
    }
    // Six calls per command: Define, Add and Init, then the two fetches and the registry Add that
    // the check on calls[5] covers; 29 commands give 174 lines.
    ASSERT_EQ(calls.size(), 29U * 6U);
    const std::vector<std::string> first{
        R"({"obj":"ItemRef#1","member":"Define","access":"call","args":["read_unique_identifier",{"I4":1}]})",
        R"({"obj":"ItemList#1","member":"Add","access":"call","args":[{"obj":"ItemRef#1"},{"I4":0},{"I4":0}]})",
        R"({"obj":"Command#1","member":"Init","access":"call","args":[{"obj":"ItemRef#1"}]})",
    };
    // Only the first command's first three calls are compared exactly; the count above covers the
    // shape of the rest.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3), first);
    // Then the registry and the definition are fetched (the shared registration shape fixes
    // which comes first) and the definition is added.
    EXPECT_EQ(
        calls[5],
        R"({"obj":"ItemRegistry#1","member":"Add","access":"call","args":[{"obj":"ItemDefinition#1"}]})");
    // The relation list is passed to InitCommands but must still be empty afterwards.
    EXPECT_TRUE(dynamic_cast<substitute::ItemList&>(*host.relationList()).items.empty());
}

// What every command's definition keeps to; the definitions themselves are compared with the
// reviewed tests/golden/commands/layouts.txt.
TEST(Commands, DefinitionsKeepTheirInvariants) {
    tests::CommandHost fixture;
    // Index 49 and format table index 0 are values whose references resolve, which the closing
    // check on errors() relies on.
    fixture.host.setValue(u"variable_array_index", std::int32_t{49});
    fixture.host.setValue(u"format_table_index", std::int32_t{0});
    for (const auto& name : fixture.host.names(host::kCommandKind)) {
        SCOPED_TRACE(host::toUtf8(name));
        const auto command = fixture.build(name);
        ASSERT_TRUE(command->number.has_value());
        ASSERT_TRUE(command->operation.has_value());
        const auto transactions = tests::transactionsOf(*command);
        ASSERT_FALSE(transactions.empty());
        for (const auto* t : transactions) {
            SCOPED_TRACE(t->number.value_or(-1));
            // The request must be a list object even when it holds no items.
            ASSERT_TRUE(t->request) << "an empty request is still a list";
            // Every reply starts with the response code and the device status.
            EXPECT_TRUE(tests::render(t->reply).starts_with(u"response_code, device_status"));
            for (const auto& list : {t->request, t->reply}) {
                for (const auto* item : tests::itemsOf(list)) {
                    // Constants carry only their byte; references always a Ref and a Mask.
                    EXPECT_EQ(item->type == 0, !item->refSet && !item->mask.has_value());
                    if (item->type == 0) {
                        EXPECT_EQ(item->constant.kind(), host::Variant::Kind::I2);
                    }
                }
            }
        }
        const auto codes = tests::codesOf(*command);
        ASSERT_FALSE(codes.empty());
        // Value 0 must lead every command's code list.
        EXPECT_EQ(codes.front()->value, 0) << "the first response code is success";
        for (const auto* code : codes) {
            EXPECT_FALSE(text::defaultText(code->description).empty());
            EXPECT_EQ(code->help, u"");
        }
    }
    // Building every command with these index values must report no error at all.
    EXPECT_TRUE(fixture.host.errors().empty());
}

TEST(Commands, UnregisteredOrMiscasedNamesLeaveObjUntouched) {
    tests::CommandHost fixture;
    // The Command comes straight from the library rather than from registration, so nothing has
    // been computed on it.
    host::Ref<host::Object> command = fixture.host.library().create<host::Command>();
    fixture.host.recorder().startRecording();
    // Each name misses a registered one only by case, a trailing space or an extra letter, plus
    // the empty name, so name matching must be exact.
    for (const auto* name : {u"READ_PV", u"Read_pv", u"read_pv ", u"read_unit_parameters", u""}) {
        host::Ref<host::Object> obj = command;
        // For an unknown name ComputeCmdAttrs hands back the same object it was given.
        EXPECT_EQ(fixture.host.model().ComputeCmdAttrs(fixture.host.kernel(),
                                                       fixture.host.componentModel(), name, obj),
                  command);
    }
    // An empty journal shows that not a single host call is made for an unknown name.
    EXPECT_TRUE(fixture.host.recorder().journal().empty());
}

TEST(Commands, TransactionsAreAppendedAndResponseCodesReplaced) {
    tests::CommandHost fixture;
    fixture.host.setValue(u"variable_array_index", std::int32_t{49});
    // build already ran ComputeCmdAttrs once; the explicit call below runs it a second time on the
    // same object.
    auto command = fixture.build(u"write_unit_parameter");
    const host::Ref<host::ResponseCodeList> firstCodes = command->responseCodes;
    host::Ref<host::Object> obj = command;
    fixture.host.model().ComputeCmdAttrs(fixture.host.kernel(), fixture.host.componentModel(),
                                         u"write_unit_parameter", obj);
    const auto transactions = tests::transactionsOf(*command);
    // Transactions accumulate across calls: three per run, so six after two runs.
    ASSERT_EQ(transactions.size(), 6U);
    // The fourth transaction, the first one added by the second run, has number 1.
    EXPECT_EQ(transactions[3]->number, 1);
    // The response code list is a new object rather than the first one extended; the new list
    // holds nine codes.
    EXPECT_NE(command->responseCodes, firstCodes);
    EXPECT_EQ(tests::codesOf(*command).size(), 9U);
}

} // namespace
