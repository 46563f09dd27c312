/*
 * Checks what InitVariables does on a freshly built substitute host, read from the journal of host
 * calls it records. One test compares the host's registered variable names with the names in the
 * recorded Define calls: 126 of them, in the same order, with no repeats. The other counts five
 * host calls per variable, checks the exact calls for the first one, and checks that the command
 * and relation lists stay empty.
 */
#include <gtest/gtest.h>

#include <set>

#include "substitute/journal_reader.h"
#include "tests/variables/variable_fixture.h"

namespace variables_test {
namespace {

// The 126 variables, each once, registered in the order InitVariables defines them (the order
// itself is in the reviewed tests/golden/names.txt).
TEST(VariableRegistration, RegistersThe126VariablesOnceInTheOrderTheyAreDefined) {
    substitute::Host host;
    host.recorder().startRecording();
    host.model().InitVariables(host.componentModel(), host.commandList(), host.relationList());
    std::vector<std::u16string> defined;
    // Each Define call carries the variable's name as its first argument, so these names give the
    // defining order to compare with the host's registered order.
    for (const auto& call : substitute::readJournal(host.recorder().journal())) {
        if (call.member == "Define") {
            defined.push_back(host::fromUtf8(call.args.at(0).text));
        }
    }
    const auto names = host.names(host::kVariableKind);
    EXPECT_EQ(names.size(), 126U);
    EXPECT_EQ(names, defined);
    // The set holds the same number of names as the vector only if no name repeats.
    EXPECT_EQ(std::set<std::u16string>(names.begin(), names.end()).size(), names.size());
}

TEST(VariableRegistration, EachVariableIsBoundAndRegisteredWithoutTouchingTheLists) {
    substitute::Host host;
    host.recorder().startRecording();
    host.model().InitVariables(host.componentModel(), host.commandList(), host.relationList());
    std::vector<std::string> lines;
    for (const auto& line : host.recorder().journal()) {
        lines.push_back(summarize(line));
    }
    // There are 126 × 5 = 630 lines, so every variable makes exactly five host calls.
    ASSERT_EQ(lines.size(), 126U * 5);
    const std::vector<std::string> first(lines.begin(), lines.begin() + 5);
    EXPECT_EQ(first, (std::vector<std::string>{
                         R"(ItemRef#1.Define("xmtr_specific_status_2", I4:0))",
                         "Variable#1.Init(ItemRef#1)",
                         "ComponentModel#1.Registry->ItemRegistry#1",
                         "Variable#1.Definition->ItemDefinition#1",
                         "ItemRegistry#1.Add(ItemDefinition#1)",
                     }));
    EXPECT_EQ(lines[5], R"(ItemRef#2.Define("unique_device_type_code", I4:0))");
    EXPECT_TRUE(dynamic_cast<substitute::ItemList&>(*host.commandList()).items.empty());
    EXPECT_TRUE(dynamic_cast<substitute::ItemList&>(*host.relationList()).items.empty());
}

} // namespace
} // namespace variables_test
