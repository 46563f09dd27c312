// Every menu's label and entries as a host holds them after ComputeMenuAttrs, under both states
// of the conditions (firmware before 6571 and simulation on, or neither), against the reviewed
// tests/golden/menus/. Run-time references appear as the variables they resolve to.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/golden/golden_file.h"
#include "tests/menus/menu_fixture.h"

namespace {

using menus_test::MenuHost;

class GoldenMenuTree : public testing::TestWithParam<bool> {};

TEST_P(GoldenMenuTree, EqualsTheReviewedFile) {
    const bool conditionsHold = GetParam();
    MenuHost fixture;
    if (conditionsHold) {
        fixture.setFirmware(std::int32_t{6570}, std::int32_t{6570});
        fixture.host.setValue(u"switch_sim", std::int32_t{1});
    } else {
        fixture.setFirmware(std::int32_t{6571}, std::int32_t{0});
        fixture.host.setValue(u"switch_sim", std::int32_t{0});
    }
    std::ostringstream out;
    for (const auto& name : fixture.host.names(host::kMenuKind)) {
        const substitute::Menu& menu = fixture.compute(name);
        out << host::toUtf8(name) << "\n"
            << "  label: "
            << (menu.label ? std::string("\"").append(host::toUtf8(*menu.label)).append("\"")
                           : "none")
            << "\n";
        for (const std::string& entry : MenuHost::entries(menu)) {
            out << "  " << entry << "\n";
        }
    }
    EXPECT_TRUE(fixture.host.errors().empty());
    golden::compareWithGolden(golden::kGoldenDir / "menus" /
                                  (conditionsHold ? "conditions_hold.txt" : "conditions_fail.txt"),
                              out.str());
}

INSTANTIATE_TEST_SUITE_P(Conditions, GoldenMenuTree, testing::Bool(),
                         [](const auto& row) { return row.param ? "Hold" : "Fail"; });

} // namespace
