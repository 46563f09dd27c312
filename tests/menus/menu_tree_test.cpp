// Every menu's label and entries, under both states of the conditions, as the menu tree of
// the device lists them. Run-time references appear as the variables they resolve to.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/menus/menu_fixture.h"

namespace {

using menus_test::MenuHost;

struct MenuCase {
    const char16_t* name;
    std::optional<std::u16string> label;
    // " if version": only while the firmware is before 6571; " if switch_sim": only while
    // simulation is on.
    std::vector<std::string> entries;
};

const std::vector<MenuCase>& menuTree() {
    static const std::vector<MenuCase> cases = {
        {u"root_menu",
         u"Online|fr|Exploitation|de|Online|kt|onnrainn",                                         {"matrix_parameters (menu)", "device_data (menu)"}                                    },
        {u"matrix_parameters",
         u"MATRIX PARAMETERS|049MATRIX PARAMETER",                                                {"group_select (menu)", "device_data (menu)"}                                         },
        {u"group_select",
         u"|en|GROUP SELECT|de|GRUPPENWAHL|fr|FONCTIONS|it|SELEZ. GRUPPO",                        {"CALIBRATION (menu)", "ADDITIONAL_FUNCTION (menu)", "TRANSMITTER_INFO (menu)",
          "LINEARIZATION (menu)", "TOTALIZER (menu) if version", "MEN_SERVICE (menu)",
          "USER_INFORMATION (menu)"}                                                                          },
        {u"CALIBRATION",
         u"CALIBRATION|049GRUNDABGLEICH",                                                         {"measured_parameter", "lower_range_value", "upper_range_value", "automatic_4mA (method)",
          "automatic_20mA (method)", "bias_pressure", "automatic_bias (method)", "pressure_damping",
          "alarm_selection_code_1", "pressure_unit_edit"}                                                                                      },
        {u"ADDITIONAL_FUNCTION",
         u"ADDITIONAL FUNCT.|049ZUSATZ FUNKTIONEN",                                               {"output_current", "switch_sim", "simulation_current", "current_low_limit",
          "automatic_low_sensor_cal (method)", "automatic_high_sensor_cal (method)",
          "sensor_lower_limit", "sensor_upper_limit", "sensor_pressure", "temperature_units_edit"}                                   },
        {u"TRANSMITTER_INFO",
         u"TRANSMITTER INFO|049TRANSMITTER INFO",                                                 {"diagnostic_code", "last_diagnostic", "instr_and_softw_no", "sensor_pressure_min",
          "sensor_pressure_max", "int_count_high", "temperature_value", "temperature_value_min",
          "temperature_value_max", "default_values"}                                                                                   },
        {u"LINEARIZATION",
         u"LINEARIZATION|049LINEARISIERUNG",                                                      {"linearisation_mode", "display_at_04", "display_at_20", "lin_units_edit",
          "density_factor", "creep_flow_supppress if version", "linearization_edit_mode",
          "xy_table_index", "xy_table_X", "xy_table_Y"}                                                                                     },
        {u"TOTALIZER",
         u"TOTALIZER|049TOTALISER",                                                               {"totalizer_value", "tot_display_select", "totalizer_mode", "tot_conversion_fact",
          "totalizer_unit_edit"}                                                                                                                     },
        {u"MEN_SERVICE",
         u"SERVICE|049SERVICE",                                                                   {"max_alarm_current", "automatic_zero_correction (method)", "zero_correction_value",
          "damped_pressure", "bias_damped_pressure", "security_locking"}                                                                                 },
        {u"USER_INFORMATION",
         u"USER INFORMATION|049BENUTZER INFORMAT.",                                               {"tag", "user_text", "serial_number", "sensor_serial_number_matrix",
          "process_connection_p", "process_connection_m", "gasket", "process_diaphragma",
          "fill_liquit"}                                                                                                             },
        {u"device_data",
         u"DEVICE DATA|049GERAETE DATEN",                                                         {"tag", "descriptor", "message", "date", "device_id", "write_protect",
          "universal_revision", "transmitter_revision", "software_revision", "hardware_revision"}                                              },
        {u"offline_root_menu",           u"OFFLINE",                                              {"__QMX__connection_menu (menu)", "device_data (menu)"}                               },
        {u"__QMX__connection_menu",
         u"Communication|de|Kommunikation",                                                       {"tag", "polling_address read-only", "__QMX__DynAvailTime", "__QMX__StaticAvailTime",
          "__QMX__RefreshOnConnect"}                                                                                                         },
        {u"OfflineMenuDTM",              u"Offline",                                              {"group_select_OFFLINE (menu)", "device_data (menu)"}                                 },
        {u"group_select_OFFLINE",
         u"|en|GROUP SELECT|de|GRUPPENWAHL|fr|FONCTIONS|it|SELEZ. GRUPPO",                        {"CALIBRATION_OFFLINE (menu)", "ADDITIONAL_FUNCTION_OFFLINE (menu)",
          "TRANSMITTER_INFO_OFFLINE (menu)", "LINEARIZATION_OFFLINE (menu)",
          "TOTALIZER_OFFLINE (menu) if version", "MEN_SERVICE_OFFLINE (menu)",
          "USER_INFORMATION_OFFLINE (menu)"}                                                                  },
        {u"CALIBRATION_OFFLINE",
         u"CALIBRATION|049GRUNDABGLEICH",                                                         {"measured_parameter read-only", "lower_range_value", "upper_range_value", "bias_pressure",
          "pressure_damping", "alarm_selection_code_1", "pressure_unit_edit"}                                                                  },
        {u"ADDITIONAL_FUNCTION_OFFLINE",
         u"ADDITIONAL FUNCT.|049ZUSATZ FUNKTIONEN",                                               {"output_current read-only", "current_low_limit", "sensor_lower_limit read-only",
          "sensor_upper_limit read-only", "sensor_pressure read-only", "temperature_units_edit"}                                     },
        {u"TRANSMITTER_INFO_OFFLINE",
         u"TRANSMITTER INFO|049TRANSMITTER INFO",                                                 {"diagnostic_code read-only", "last_diagnostic read-only", "instr_and_softw_no read-only",
          "sensor_pressure_min read-only", "sensor_pressure_max read-only",
          "int_count_high read-only", "temperature_value read-only",
          "temperature_value_min read-only", "temperature_value_max read-only"}                                                        },
        {u"LINEARIZATION_OFFLINE",
         u"LINEARIZATION|049LINEARISIERUNG",                                                      {"linearisation_mode", "display_at_04_OFFLINE", "display_at_20", "lin_units_edit",
          "density_factor", "creep_flow_supppress if version", "linearization_edit_mode read-only",
          "xy_table_index read-only", "xy_table_X read-only", "xy_table_Y read-only"}                                                       },
        {u"TOTALIZER_OFFLINE",
         u"TOTALIZER|049TOTALISER",                                                               {"totalizer_value", "tot_display_select", "totalizer_mode", "tot_conversion_fact",
          "totalizer_unit_edit"}                                                                                                                     },
        {u"MEN_SERVICE_OFFLINE",
         u"SERVICE|049SERVICE",                                                                   {"max_alarm_current", "zero_correction_value read-only", "damped_pressure read-only",
          "bias_damped_pressure read-only", "security_locking read-only",
          "instr_and_softw_no_ENUM"}                                                                                                                     },
        {u"USER_INFORMATION_OFFLINE",
         u"USER INFORMATION|049BENUTZER INFORMAT.",                                               {"tag", "user_text", "serial_number read-only", "sensor_serial_number_matrix read-only",
          "process_connection_p", "process_connection_m", "gasket", "process_diaphragma",
          "fill_liquit"}                                                                                                             },
        {u"UploadMenuDTM",
         u"UPLOAD_MENU_DTM",                                                                      {"instr_and_softw_no_ENUM",
          "tag",
          "security_locking read-only",
          "descriptor",
          "message",
          "date",
          "linearisation_mode",
          "temperature_units_edit",
          "pressure_unit_edit",
          "lin_units_edit",
          "display_at_04_OFFLINE",
          "display_at_20",
          "density_factor",
          "bias_pressure",
          "lower_range_value",
          "upper_range_value",
          "pressure_damping",
          "alarm_selection_code_1",
          "zero_correction read-only",
          "current_low_limit",
          "int_count_high read-only",
          "max_alarm_current",
          "user_text",
          "process_connection_p",
          "process_connection_m",
          "gasket",
          "process_diaphragma",
          "fill_liquit",
          "measured_parameter read-only",
          "output_current read-only",
          "sensor_lower_limit read-only",
          "sensor_upper_limit read-only",
          "sensor_pressure read-only",
          "diagnostic_code read-only",
          "last_diagnostic read-only",
          "instr_and_softw_no read-only",
          "sensor_pressure_min read-only",
          "sensor_pressure_max read-only",
          "temperature_value read-only",
          "temperature_value_min read-only",
          "temperature_value_max read-only",
          "linearization_edit_mode read-only",
          "xy_table_index read-only",
          "xy_table_X read-only",
          "xy_table_Y read-only",
          "zero_correction_value read-only",
          "damped_pressure read-only",
          "bias_damped_pressure read-only",
          "serial_number read-only",
          "sensor_serial_number_matrix read-only",
          "creep_flow_supppress if version",
          "device_id",
          "write_protect",
          "universal_revision",
          "transmitter_revision",
          "software_revision",
          "hardware_revision",
          "totalizer_unit_edit",
          "totalizer_unit",
          "totalizer_value",
          "tot_display_select",
          "totalizer_mode",
          "tot_conversion_fact"}                                                                                                                            },
        {u"UPLOAD_MENU_DTM",             u"Offline",                                              {"tag", "descriptor", "message", "date"}                                              },
        {u"upload_menu",
         u"       ",                                                                              {"device_id read-only", "software_revision read-only", "tag", "write_protect read-only",
          "descriptor", "message", "date", "universal_revision read-only",
          "transmitter_revision read-only", "hardware_revision read-only"}                                                                                          },
        {u"menu_Print_Online",           std::nullopt,                                            {"group_select (menu)", "device_data (menu)"}                                         },
        {u"menu_Print_Offline",
         std::nullopt,
         {"group_select_OFFLINE (menu)", "device_data (menu)"}                                                                                                                          },
        {u"hot_key",                     u"Hot key|fr|Touche rapide|de|Blitztaste|kt|holtutoki-", {"percent_range"}                                                                     },
        {u"hart_specific",
         u"HART OUTPUT|049HART OUTPUT",                                                           {"polling_address", "response_preambles", "burst_mode_select", "burst_command_number"}},
        {u"observe_menu",
         u"Observe",                                                                              {"measured_parameter", "output_current", "sensor_pressure", "temperature_value",
          "damped_pressure", "bias_damped_pressure"}                                                                                                                },
        {u"menuObserveTrend",
         u"Observe|de|Beobachten|es|observar|fr|Observez|it|osservi|nl|observeren",               {"measured_parameter", "sensor_pressure", "temperature_value", "output_current"}      },
        {u"diagnosis_menu",
         u"Diagnosis",                                                                            {"__QMX__ResetCCFMethod (method)", "device_status", "xmtr_specific_status_0",
          "xmtr_specific_status_1", "xmtr_specific_status_2"}                                                                                                     },
        {u"menu_Diagnosis",
         u"Diagnosis",                                                                            {"__QMX__ResetCCFMethod (method)", "device_status", "xmtr_specific_status_0",
          "xmtr_specific_status_1"}                                                                                                                               },
        {u"simulation_menu",             u"Simulation",                                           {"switch_sim", "simulation_current if switch_sim"}                                    },
        {u"menu_Simulation",
         u"Simulation",                                                                           {"sim_current (method)", "switch_sim", "simulation_current"}                          },
        {u"lock_menu",                   u"LockUnlock",                                           {"security_locking", "write_protect"}                                                 },
        {u"menu_Lock",
         u"|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO",              {"security_locking"}                                                                  },
        {u"reset_menu",                  u"Reset",                                                {"default_values"}                                                                    },
        {u"menu_Reset",                  u"Reset",                                                {"default_values"}                                                                    },
        {u"menu_Header",
         u"Header",                                                                               {"device_type", "software_revision", "tag", "measured_parameter", "output_current",
          "diagnostic_code", "security_locking"}                                                                                                                     },
    };
    return cases;
}

// The entries a menu shows while the conditions hold (or fail): conditional entries kept
// without their marker, or dropped.
std::vector<std::string> expectedEntries(const MenuCase& c, bool conditionsHold) {
    std::vector<std::string> out;
    for (std::string entry : c.entries) {
        for (const std::string marker : {" if version", " if switch_sim"}) {
            if (const auto at = entry.find(marker); at != std::string::npos) {
                if (!conditionsHold) {
                    entry.clear();
                } else {
                    entry.erase(at);
                }
            }
        }
        if (!entry.empty()) {
            out.push_back(entry);
        }
    }
    return out;
}

class MenuTree : public ::testing::TestWithParam<bool> {};

TEST_P(MenuTree, EveryMenuHasItsLabelAndEntriesInOrder) {
    const bool conditionsHold = GetParam();
    MenuHost fixture;
    if (conditionsHold) {
        fixture.setFirmware(std::int32_t{6570}, std::int32_t{6570});
        fixture.host.setValue(u"switch_sim", std::int32_t{1});
    } else {
        fixture.setFirmware(std::int32_t{6571}, std::int32_t{0});
        fixture.host.setValue(u"switch_sim", std::int32_t{0});
    }
    ASSERT_EQ(menuTree().size(), 40U);
    for (const MenuCase& c : menuTree()) {
        SCOPED_TRACE(host::toUtf8(c.name));
        const substitute::Menu& menu = fixture.compute(c.name);
        EXPECT_EQ(menu.label, c.label);
        EXPECT_EQ(MenuHost::entries(menu), expectedEntries(c, conditionsHold));
    }
    EXPECT_TRUE(fixture.host.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Conditions, MenuTree, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Hold" : "Fail"; });

// The firmware condition needs both values strictly below 6571; values compare as numbers
// whatever their variant type.
TEST(MenuConditions, FirmwareConditionNeedsBothValuesBelow6571) {
    struct Case {
        host::Variant number, enumerated;
        bool holds;
    };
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
    MenuHost fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(fixture.host.recorder().render(c.number) + " / " +
                     fixture.host.recorder().render(c.enumerated));
        fixture.setFirmware(c.number, c.enumerated);
        const auto groups = fixture.entriesOf(u"group_select");
        const auto offline = fixture.entriesOf(u"group_select_OFFLINE");
        ASSERT_EQ(groups.size(), c.holds ? 7U : 6U);
        EXPECT_EQ(groups[4], c.holds ? "TOTALIZER (menu)" : "MEN_SERVICE (menu)");
        EXPECT_EQ(groups[3], "LINEARIZATION (menu)");
        ASSERT_EQ(offline.size(), c.holds ? 7U : 6U);
        EXPECT_EQ(offline[4], c.holds ? "TOTALIZER_OFFLINE (menu)" : "MEN_SERVICE_OFFLINE (menu)");
        EXPECT_EQ(fixture.entriesOf(u"LINEARIZATION").size(), c.holds ? 10U : 9U);
        EXPECT_EQ(fixture.entriesOf(u"LINEARIZATION_OFFLINE").size(), c.holds ? 10U : 9U);

        const auto upload = fixture.entriesOf(u"UploadMenuDTM");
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
        EXPECT_EQ(fixture.entriesOf(u"menu_Simulation").size(), 3U);
        EXPECT_EQ(fixture.entriesOf(u"ADDITIONAL_FUNCTION")[2], "simulation_current");
    }
}

// A second call replaces the item list with a new one that follows the values of that call.
TEST(MenuConditions, EachCallBuildsANewListFromCurrentValues) {
    MenuHost fixture;
    substitute::Menu& menu = fixture.compute(u"group_select");
    const host::Ref<host::MenuItemList> first = menu.items;
    ASSERT_EQ(MenuHost::entries(menu).size(), 7U);

    fixture.setFirmware(std::int32_t{6571}, std::int32_t{6571});
    fixture.compute(u"group_select");
    EXPECT_NE(menu.items, first);
    EXPECT_EQ(MenuHost::entries(menu).size(), 6U);
    EXPECT_EQ(dynamic_cast<substitute::MenuItemList&>(*first).items.size(), 7U);
}

} // namespace
