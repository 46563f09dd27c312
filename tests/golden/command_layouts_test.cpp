// The commands as a host holds them after ComputeCmdAttrs, in the notation of the command tables
// (a constant as its number, a reference as the variable it carries with its flags and mask),
// against the reviewed tests/golden/commands/layouts.txt. Indexed references are shown for
// variable_array_index 49 and format_table_index 0; element-and-member references as the
// variable they resolve to.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/commands/command_host.h"
#include "tests/golden/golden_file.h"
#include "text/localized_text.h"

namespace {

TEST(GoldenCommandLayouts, EqualTheReviewedFile) {
    tests::CommandHost fixture;
    fixture.host.setValue(u"variable_array_index", std::int32_t{49});
    fixture.host.setValue(u"format_table_index", std::int32_t{0});
    std::ostringstream out;
    for (const auto& name : fixture.host.names(host::kCommandKind)) {
        const auto command = fixture.build(name);
        out << host::toUtf8(name) << ": command " << command->number.value_or(-1) << ", operation "
            << command->operation.value_or(-1) << "\n";
        for (const auto* t : tests::transactionsOf(*command)) {
            out << "  transaction " << t->number.value_or(-1) << "\n"
                << "    request: " << host::toUtf8(tests::render(t->request)) << "\n"
                << "    reply:   " << host::toUtf8(tests::render(t->reply)) << "\n";
        }
        for (const auto* code : tests::codesOf(*command)) {
            out << "  code " << code->value << ", type " << code->type << ": "
                << host::toUtf8(text::defaultText(code->description)) << "\n";
        }
    }
    EXPECT_TRUE(fixture.host.errors().empty());
    golden::compareWithGolden(golden::kGoldenDir / "commands" / "layouts.txt", out.str());
}

} // namespace
