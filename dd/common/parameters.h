// The parameter numbers of the device's index table: commands 144 and 145 read and write a
// parameter by the number the host has put in variable_array_index. Each enumerator is named
// after the variable that holds the parameter's value.
#pragma once

#include <cstdint>

namespace dd {

enum class Parameter : std::int16_t {
    lower_range_value = 1,
    upper_range_value = 2,
    bias_pressure = 5,
    alarm_selection_code_1 = 8,
    pressure_unit_edit = 9,
    diagnostic_code = 32,
    last_diagnostic = 33,
    instr_and_softw_no = 34,
    sensor_pressure_min = 35,
    sensor_pressure_max = 36,
    int_count_high = 37,
    temperature_value_min = 39,
    temperature_value_max = 40,
    default_values = 41,
    linearisation_mode = 48,
    display_at_04 = 49,
    display_at_20 = 50,
    lin_units_edit = 51,
    density_factor = 52,
    creep_flow_supppress = 53,
    linearization_edit_mode = 54,
    xy_table_index = 55,
    xy_table_X = 56,
    xy_table_Y = 57,
    totalizer_value = 80,
    tot_display_select = 81,
    totalizer_mode = 82,
    tot_conversion_fact = 83,
    totalizer_unit_edit = 84,
    switch_sim = 113,
    simulation_current = 114,
    current_low_limit = 115,
    low_sensor_cal = 116,
    high_sensor_cal = 117,
    sensor_pressure = 120,
    temperature_units_edit = 121,
    max_alarm_current = 148,
    zero_correction = 149,
    zero_correction_value = 150,
    damped_pressure = 151,
    bias_damped_pressure = 152,
    security_locking = 153,
    user_text = 161,
    serial_number = 162,
    sensor_serial_number_matrix = 163,
    process_connection_p = 164,
    process_connection_m = 165,
    gasket = 166,
    process_diaphragma = 167,
    fill_liquit = 168,
};

// The number as the index variable and the commands carry it.
constexpr std::int16_t number(Parameter p) {
    return static_cast<std::int16_t>(p);
}

} // namespace dd
