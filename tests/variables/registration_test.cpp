#include <gtest/gtest.h>

#include "tests/variables/variable_fixture.h"

namespace variables_test {
namespace {

// The device's registration order, as the device description lists its variables.
const std::vector<std::u16string> kRegistrationOrder = {
    u"xmtr_specific_status_2",
    u"unique_device_type_code",
    u"rosemount_model_code",
    u"rosemount_analytical_model_code",
    u"kayray_model_code",
    u"micro_motion_model_code",
    u"units_code",
    u"transfer_function_code",
    u"material_code",
    u"alarm_selection_code",
    u"write_protect_code",
    u"company_identification_code",
    u"burst_mode_control_code",
    u"physical_signaling_codes",
    u"flag_assignment",
    u"operating_mode_code",
    u"analog_output_numbers_code",
    u"response_code",
    u"comm_status",
    u"device_status",
    u"manufacturer_id",
    u"device_type",
    u"request_preambles",
    u"universal_revision",
    u"transmitter_revision",
    u"software_revision",
    u"hardware_revision",
    u"physical_signaling_code",
    u"device_flags",
    u"device_id",
    u"polling_address",
    u"tag",
    u"message",
    u"descriptor",
    u"date",
    u"write_protect",
    u"private_label_distributor",
    u"final_assembly_number",
    u"xmtr_specific_status_0",
    u"xmtr_specific_status_1",
    u"response_preambles",
    u"burst_command_number",
    u"burst_mode_select",
    u"percent_range",
    u"output_transfer_function",
    u"sensor_minimum_span",
    u"sensor_serial_number",
    u"format",
    u"pressure_unit",
    u"temperature_units",
    u"lin_units",
    u"nul_unit",
    u"percent_unit",
    u"current_unit",
    u"measured_parameter",
    u"lower_range_value",
    u"upper_range_value",
    u"bias_pressure",
    u"pressure_damping",
    u"alarm_selection_code_1",
    u"pressure_unit_edit",
    u"diagnostic_code",
    u"last_diagnostic",
    u"instr_and_softw_no",
    u"sensor_pressure_min",
    u"sensor_pressure_max",
    u"int_count_high",
    u"temperature_value",
    u"temperature_value_min",
    u"temperature_value_max",
    u"default_values",
    u"linearisation_mode",
    u"display_at_04",
    u"display_at_20",
    u"lin_units_edit",
    u"density_factor",
    u"creep_flow_supppress",
    u"damped_pressure",
    u"bias_damped_pressure",
    u"security_locking",
    u"output_current",
    u"switch_sim",
    u"simulation_current",
    u"current_low_limit",
    u"low_sensor_cal",
    u"high_sensor_cal",
    u"sensor_lower_limit",
    u"sensor_upper_limit",
    u"sensor_pressure",
    u"temperature_units_edit",
    u"user_text",
    u"serial_number",
    u"sensor_serial_number_matrix",
    u"process_connection_p",
    u"process_connection_m",
    u"gasket",
    u"process_diaphragma",
    u"fill_liquit",
    u"variable_array_index",
    u"format_table_index",
    u"linearization_edit_mode",
    u"xy_table_index",
    u"xy_table_X",
    u"xy_table_Y",
    u"totalizer_value",
    u"tot_display_select",
    u"totalizer_mode",
    u"tot_conversion_fact",
    u"totalizer_unit",
    u"totalizer_unit_edit",
    u"max_alarm_current",
    u"zero_correction",
    u"zero_correction_value",
    u"__QMX__PatchRev",
    u"sync_units_edit",
    u"instr_and_softw_no_ENUM",
    u"security_locking_BACKUP",
    u"display_at_04_BACKUP",
    u"__QMX__abort_process",
    u"instr_and_softw_no_DIAGNOSTIC",
    u"security_locking_DIAGNOSTIC",
    u"display_at_04_OFFLINE",
    u"__QMX__DynAvailTime",
    u"__QMX__StaticAvailTime",
    u"__QMX__RefreshOnConnect",
    u"__QMX__InterfaceVersion",
};

TEST(VariableRegistration, RegistersThe126VariablesInTheDeviceOrder) {
    substitute::Host host;
    host.load();
    EXPECT_EQ(kRegistrationOrder.size(), 126U);
    EXPECT_EQ(host.names(host::kVariableKind), kRegistrationOrder);
}

TEST(VariableRegistration, EachVariableIsBoundAndRegisteredWithoutTouchingTheLists) {
    substitute::Host host;
    host.recorder().startRecording();
    host.model().InitVariables(host.componentModel(), host.commandList(), host.relationList());
    std::vector<std::string> lines;
    for (const auto& line : host.recorder().journal()) {
        lines.push_back(summarize(line));
    }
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
