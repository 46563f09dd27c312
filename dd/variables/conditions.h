// The conditional parts of variable definitions. Each reads the current values it needs
// through the device state at the moment of the call, again for every test.
#pragma once

#include <optional>
#include <string_view>

#include "dd/variables/variable_row.h"

namespace dd::variables {

// measured_parameter: the display format follows `format`.
std::u16string_view measuredValueFormat(DeviceState& state);

// lin_units, lin_units_edit: the unit list of the linearisation mode, or none.
void linearisedUnitEntries(DeviceState& state, EntrySink& sink);
// display_at_04, display_at_20, display_at_04_OFFLINE: "%" in pressure-percent mode, else the
// description of lin_units_edit in the mode's unit list.
std::optional<std::u16string_view> displayValueUnit(DeviceState& state);

// alarm_selection_code_1: the extended alarm modes above version 7.1.
void alarmSelectionEntries(DeviceState& state, EntrySink& sink);
// linearisation_mode: mixed-case texts before version 7.1, upper-case ones from it on.
void linearisationModeEntries(DeviceState& state, EntrySink& sink);
// linearization_edit_mode: entry 4 only before version 7.1.
void linearizationEditModeEntries(DeviceState& state, EntrySink& sink);
// instr_and_softw_no_ENUM: the versions the connected firmware may still run.
void firmwareVersionEntries(DeviceState& state, EntrySink& sink);

// xy_table_X: DYNAMIC while the table is filled semi-automatically, DEVICE otherwise.
ClassMask xyTableXClasses(DeviceState& state);
bool xyTableXWritable(DeviceState& state);
bool xyTableYWritable(DeviceState& state);
// instr_and_softw_no_ENUM is writable only while the device reported no firmware number.
bool firmwareVersionWritable(DeviceState& state);
// security_locking cannot be written once it holds the permanent lock.
bool securityLockingWritable(DeviceState& state);

// Valid in the level and volume modes (242, 241, 240).
bool levelOrVolumeMode(DeviceState& state);
// Valid in the manual-curve mode (242).
bool manualCurveMode(DeviceState& state);

} // namespace dd::variables
