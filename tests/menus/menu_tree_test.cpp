// The menus' conditions: which entries a firmware version or the simulation switch shows. Every
// menu's label and entries under both states are compared with the reviewed files in
// tests/golden/menus/ (tests/golden/menu_tree_test.cpp).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/menus/menu_fixture.h"

namespace {

using menus_test::MenuHost;

// The firmware condition needs both values strictly below 6571; values compare as numbers
// whatever their variant type.
TEST(MenuConditions, FirmwareConditionNeedsBothValuesBelow6571) {
    struct Case {
        host::Variant number, enumerated;
        bool holds;
    };
    // The cases sit on the boundary: 6570 holds and 6571 fails in either slot, narrow negative and
    // unsigned values hold, fractions below 6571 hold, the text 6570 holds while the padded text
    // 6571 fails, and Empty in both slots holds.
    const std::vector<Case> cases = {
        {std::int32_t{6570},        std::int32_t{0},    true },
        {std::int32_t{6571},        std::int32_t{0},    false},
        {std::int32_t{0},           std::int32_t{6571}, false},
        {std::int32_t{6570},        std::int32_t{6570}, true },
        {std::int32_t{7001},        std::int32_t{7001}, false},
        {std::int16_t{-1},          std::uint8_t{255},  true },
        {6570.5F,                   6570.99,            true },
        {6571.0F,                   std::int32_t{0},    false},
        {std::u16string(u"6570"),   std::int32_t{0},    true },
        {std::u16string(u" 6571 "), std::int32_t{0},    false},
        {host::Empty{},             host::Empty{},      true },
    };
    // One fixture serves all cases, so each setFirmware must fully replace the previous case's
    // values; the last test shows each computation reads current values.
    MenuHost fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(fixture.host.recorder().render(c.number) + " / " +
                     fixture.host.recorder().render(c.enumerated));
        fixture.setFirmware(c.number, c.enumerated);
        const auto groups = fixture.entriesOf(u"group_select");
        const auto offline = fixture.entriesOf(u"group_select_OFFLINE");
        // When the condition holds, TOTALIZER takes index 4 and pushes MEN_SERVICE back, while
        // LINEARIZATION at index 3 is unaffected; the offline group mirrors this.
        ASSERT_EQ(groups.size(), c.holds ? 7U : 6U);
        EXPECT_EQ(groups[4], c.holds ? "TOTALIZER (menu)" : "MEN_SERVICE (menu)");
        EXPECT_EQ(groups[3], "LINEARIZATION (menu)");
        ASSERT_EQ(offline.size(), c.holds ? 7U : 6U);
        EXPECT_EQ(offline[4], c.holds ? "TOTALIZER_OFFLINE (menu)" : "MEN_SERVICE_OFFLINE (menu)");
        EXPECT_EQ(fixture.entriesOf(u"LINEARIZATION").size(), c.holds ? 10U : 9U);
        EXPECT_EQ(fixture.entriesOf(u"LINEARIZATION_OFFLINE").size(), c.holds ? 10U : 9U);

        const auto upload = fixture.entriesOf(u"UploadMenuDTM");
        // The conditional entry comes right after sensor_serial_number_matrix: with it, index 50
        // is creep_flow_supppress, spelled as the menu has it; without it, device_id moves up.
        ASSERT_EQ(upload.size(), c.holds ? 63U : 62U);
        EXPECT_EQ(upload[49], "sensor_serial_number_matrix read-only");
        EXPECT_EQ(upload[50], c.holds ? "creep_flow_supppress" : "device_id");
    }
}

TEST(MenuConditions, SimulationCurrentFollowsSwitchSimOnlyInSimulationMenu) {
    struct Case {
        host::Variant switchSim;
        bool shown;
    };
    // Only a value equal to the number 1 shows simulation_current, whatever its variant type, text
    // "1" included; 0, 2, -1 and boolean true do not.
    const std::vector<Case> cases = {
        {std::int32_t{1},      true },
        {std::int32_t{0},      false},
        {std::int32_t{2},      false},
        {std::int32_t{-1},     false},
        {std::uint8_t{1},      true },
        {1.0F,                 true },
        {std::u16string(u"1"), true },
        {true,                 false}
    };
    MenuHost fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(fixture.host.recorder().render(c.switchSim));
        fixture.host.setValue(u"switch_sim", c.switchSim);
        const std::vector<std::string> expected =
            c.shown ? std::vector<std::string>{"switch_sim", "simulation_current"}
                    : std::vector<std::string>{"switch_sim"};
        EXPECT_EQ(fixture.entriesOf(u"simulation_menu"), expected);
        // menu_Simulation and ADDITIONAL_FUNCTION list simulation_current unconditionally, so
        // their contents stay the same for every switch value.
        EXPECT_EQ(fixture.entriesOf(u"menu_Simulation").size(), 3U);
        EXPECT_EQ(fixture.entriesOf(u"ADDITIONAL_FUNCTION")[2], "simulation_current");
    }
}

// A second call replaces the item list with a new one that follows the values of that call.
TEST(MenuConditions, EachCallBuildsANewListFromCurrentValues) {
    MenuHost fixture;
    // menu refers to the registered object, so it sees the second computation, while first keeps
    // the earlier list alive.
    substitute::Menu& menu = fixture.compute(u"group_select");
    const host::Ref<host::MenuItemList> first = menu.items;
    ASSERT_EQ(MenuHost::entries(menu).size(), 7U);

    fixture.setFirmware(std::int32_t{6571}, std::int32_t{6571});
    fixture.compute(u"group_select");
    // The list is replaced, not edited: the old one still holds all seven entries while the new
    // one has six.
    EXPECT_NE(menu.items, first);
    EXPECT_EQ(MenuHost::entries(menu).size(), 6U);
    EXPECT_EQ(dynamic_cast<substitute::MenuItemList&>(*first).items.size(), 7U);
}

} // namespace
