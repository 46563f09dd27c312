// The device's 20 relations in registration order. A refresh relation (kind 5) lists the
// variables the host reads again and the variables whose change causes it; a unit relation
// (kind 6) names the variable holding the unit and the variables expressed in it.
#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

#include "host/host.h"

namespace dd::relations {

// One relation as registered; what members, watched and unit hold depends on kind. The
// compile-time checks require every name in members and watched, and unit when it is not empty, to
// be a registered variable. Refresh rows leave unit at its empty default, and unit rows pass {}
// for watched. A row may name one variable in both lists, as security_locking_Relation does with
// security_locking.
struct RelationRow {
    // Looked up through an index the registry builds from this table. isRegistered finds the row
    // by this name and then compares its kind, so a relation name counts as registered only under
    // its own kind.
    std::u16string_view name;
    // Either kUnit or kRefresh in this table. For example, lin_unit_relation is kUnit, so
    // isRegistered for it is true under kUnitRelationKind and false under kRefreshRelationKind, as
    // a static_assert in the checks confirms.
    host::ItemKind kind;
    // Refresh: the update list. Unit: the variables expressed in the unit.
    std::initializer_list<std::u16string_view> members;
    // Refresh: the watch list. Unit: empty.
    std::initializer_list<std::u16string_view> watched{};
    // Unit: the variable holding the unit. Refresh: empty.
    std::u16string_view unit{};
};

// A short alias for the host's unit relation kind, used in the rows that name a unit variable.
inline constexpr host::ItemKind kUnit = host::kUnitRelationKind;
// A short alias for the host's refresh relation kind, used in the rows that give an update list
// and a watch list.
inline constexpr host::ItemKind kRefresh = host::kRefreshRelationKind;

// clang-format off
inline constexpr std::array<RelationRow, 20> kRelations{{
    {u"temperature_units_relation", kUnit,
     {u"temperature_value", u"temperature_value_min", u"temperature_value_max"}, {},
     u"temperature_units_edit"},
    {u"measured_parameter_relation", kUnit,
     {u"lower_range_value", u"upper_range_value", u"bias_pressure", u"low_sensor_cal",
      u"high_sensor_cal", u"sensor_lower_limit", u"sensor_upper_limit", u"sensor_pressure",
      u"sensor_pressure_min", u"sensor_pressure_max", u"damped_pressure", u"bias_damped_pressure",
      u"zero_correction", u"zero_correction_value"}, {},
     u"pressure_unit_edit"},
    {u"lin_unit_relation", kUnit,
     {u"measured_parameter"}, {},
     u"lin_units_edit"},
    {u"percent_unit_relation", kUnit,
     {u"creep_flow_supppress", u"xy_table_X", u"xy_table_Y"}, {},
     u"percent_unit"},
    {u"pressure_unit_refresh", kRefresh,
     {u"lin_units_edit", u"format"},
     {u"pressure_unit_edit"}},
    {u"lin_unit_refresh", kRefresh,
     {u"pressure_unit_edit", u"format"},
     {u"lin_units_edit"}},
    {u"linearisation_mode_refresh", kRefresh,
     {u"lin_units_edit", u"lin_units", u"pressure_unit_edit", u"pressure_unit", u"format",
      u"display_at_04", u"display_at_04_OFFLINE", u"display_at_20"},
     {u"linearisation_mode"}},
    {u"bias_refresh", kRefresh,
     {u"lower_range_value", u"upper_range_value"},
     {u"bias_pressure"}},
    {u"current_span_refresh", kRefresh,
     {u"upper_range_value"},
     {u"lower_range_value"}},
    {u"display_format_refresh", kRefresh,
     {u"format"},
     {u"upper_range_value", u"pressure_unit_edit", u"display_at_20"}},
    {u"display_at_04_refresh", kRefresh,
     {u"display_at_20"},
     {u"display_at_04"}},
    {u"reset_refresh", kRefresh,
     {u"lower_range_value", u"upper_range_value", u"bias_pressure", u"pressure_damping",
      u"alarm_selection_code_1", u"pressure_unit_edit", u"last_diagnostic", u"sensor_pressure_min",
      u"sensor_pressure_max", u"int_count_high", u"temperature_value_min", u"temperature_value_max",
      u"linearisation_mode", u"display_at_04", u"display_at_20", u"lin_units_edit",
      u"density_factor", u"creep_flow_supppress", u"current_low_limit", u"low_sensor_cal",
      u"high_sensor_cal", u"temperature_units_edit", u"user_text", u"process_connection_p",
      u"process_connection_m", u"gasket", u"process_diaphragma", u"fill_liquit",
      u"linearization_edit_mode", u"xy_table_index", u"xy_table_X", u"xy_table_Y",
      u"totalizer_value", u"tot_display_select", u"totalizer_mode", u"tot_conversion_fact",
      u"totalizer_unit_edit", u"max_alarm_current", u"zero_correction_value"},
     {u"default_values"}},
    {u"locking_refresh", kRefresh,
     {u"write_protect"},
     {u"security_locking"}},
    {u"lintab_refresh", kRefresh,
     {u"xy_table_X", u"xy_table_Y"},
     {u"linearization_edit_mode", u"xy_table_index"}},
    {u"totalizer_unit_relation", kUnit,
     {u"totalizer_value"}, {},
     u"totalizer_unit"},
    {u"totalizer_unit_refresh", kRefresh,
     {u"totalizer_unit"},
     {u"totalizer_unit_edit"}},
    {u"zero_correction_refresh", kRefresh,
     {u"zero_correction_value", u"low_sensor_cal", u"high_sensor_cal"},
     {u"zero_correction"}},
    {u"sensor_cal_refresh", kRefresh,
     {u"zero_correction_value"},
     {u"low_sensor_cal", u"high_sensor_cal"}},
    {u"security_locking_Relation", kRefresh,
     {u"security_locking"},
     {u"security_locking"}},
    {u"instr_and_softw_no_ENUM_Relation", kRefresh,
     {u"instr_and_softw_no_ENUM"},
     {u"instr_and_softw_no"}},
}};
// clang-format on

} // namespace dd::relations
