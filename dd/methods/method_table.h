// The device's 34 methods as a table: label, help, the one class flag a method sets, and the
// body it runs. Methods that share their steps share a body.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dd/methods/bodies.h"

namespace dd::methods {

// An empty label or help means that the method has none.
struct MethodRow {
    // The key for every lookup. Register registers it as a method, Compute and Execute find the
    // row through an index built from this table, and the registry builds its method index from it
    // too. Under the checks, a body's method(u"...") therefore compiles only for a name listed
    // here.
    std::u16string_view name;
    // Compute stores it through put_Label unchanged; nothing here splits or parses its separators.
    std::u16string_view label;
    // Compute stores it through put_Help when it is not empty; only post_edit_linearisation_mode
    // and __QMX__ResetCCFMethod have one. If label, help and class flag are all absent, Compute
    // returns before it touches obj.
    std::u16string_view help;
    // The one class flag the method sets after clearing all of them, if any.
    std::optional<std::int32_t> classFlag;
    // Execute calls it with the run's name, object and abort flag. Rows that share a body are told
    // apart by name: readout finds its Readout row by call.name. listsTheMethodsOf checks that
    // such a group table lists exactly the rows with that body, so the six rows pointing at
    // readout must match kReadouts' size of 6.
    Body body;
};

// An empty view; Compute skips put_Label or put_Help for it.
inline constexpr std::u16string_view kNone;
// No flag: Compute leaves the host's class flags as they are.
inline constexpr std::optional<std::int32_t> kNoClass;
// The flag __QMX__ResetCCFMethod sets. It lies within flags 0 to 10, which Compute clears first,
// so after Compute flag 9 is the only one set.
inline constexpr std::int32_t kResetFlagClass = 9;

// clang-format off
inline constexpr std::array<MethodRow, 34> kMethods{{
    {u"method_actualize_default_values", u"read reset code", kNone, kNoClass, &bodies::method_actualize_default_values},
    {u"automatic_4mA", u" 4 mA VALUE AUTOM.|049 4 mA WERT AUTOM.", kNone, kNoClass, &bodies::range_point},
    {u"automatic_20mA", u"20 mA VALUE AUTOM.|04920 mA WERT AUTOM.", kNone, kNoClass, &bodies::range_point},
    {u"automatic_bias", u"BIAS PRES. AUTOM.|049BIAS DRUCK AUTOM.", kNone, kNoClass, &bodies::range_point},
    {u"automatic_low_sensor_cal", u"LOW SENSOR TRIM|049LOW SENSOR TRIM", kNone, kNoClass, &bodies::sensor_trim},
    {u"automatic_high_sensor_cal", u"HIGH SENSOR TRIM|049HIGH SENSOR TRIM", kNone, kNoClass, &bodies::sensor_trim},
    {u"abort_simulation", u"ABORT SIMULATION|049BENDIGUNG SIM.", kNone, kNoClass, &bodies::abort_simulation},
    {u"sim_current", u"SIM. CURRENT|049SIM. STROMAUSGANG", kNone, kNoClass, &bodies::sim_current},
    {u"abort_dynamic", u"ABORT DYNAMIC|049BENDIGUNG DYN.", kNone, kNoClass, &bodies::abort_dynamic},
    {u"last_diag_meth", u"LAST DIAGNOSTIC|049LETZT. DIAGN. CODE", kNone, kNoClass, &bodies::readout},
    {u"sensor_pres_min_meth", u"PEAK HOLD P MIN|049SCHLEPPZ. P MIN", kNone, kNoClass, &bodies::readout},
    {u"sensor_pres_max_meth", u"PEAK HOLD P MAX|049SCHLEPPZ. P MAX", kNone, kNoClass, &bodies::readout},
    {u"int_count_high_meth", u"INT. COUNTER HIGH|049INT. ZAEHLER HIGH", kNone, kNoClass, &bodies::readout},
    {u"temp_value_min_meth", u"PEAK HOLD T MIN|049SCHLEPPZ. T MIN", kNone, kNoClass, &bodies::readout},
    {u"temp_value_max_meth", u"PEAK HOLD T MAX|049SCHLEPPZ. T MAX", kNone, kNoClass, &bodies::readout},
    {u"post_edit_37", u"POST_EDIT_37", kNone, kNoClass, &bodies::table_point_write},
    {u"post_edit_38", u"POST_EDIT_38", kNone, kNoClass, &bodies::table_point_write},
    {u"post_edit_39", u"POST_EDIT_39", kNone, kNoClass, &bodies::table_point_write},
    {u"automatic_zero_correction", u"ZERO CORRECTION|049KORR. NULLPKT.", kNone, kNoClass, &bodies::automatic_zero_correction},
    {u"__QMX__ResetCCFMethod",
     u"|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers",
     u"|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually."
     u"|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell zurückgesetzt werden.",
     kResetFlagClass, &bodies::reset_configuration_changed_flag},
    {u"post_edit_linearisation_mode", u"Select correct unit", u"Select correct unit and send it to device", kNoClass, &bodies::post_edit_linearisation_mode},
    {u"post_edit_pressure_unit_edit", u"Update PV unit", kNone, kNoClass, &bodies::unit_copy},
    {u"post_read_pressure_unit_edit", kNone, kNone, kNoClass, &bodies::post_read_unit},
    {u"post_edit_lin_units_edit", u"Update Pressure unit", kNone, kNoClass, &bodies::unit_copy},
    {u"post_read_lin_units_edit", kNone, kNone, kNoClass, &bodies::post_read_unit},
    {u"postread_instr_and_softw_no", kNone, kNone, kNoClass, &bodies::map_instr_and_softw_no},
    {u"preedit_security_locking", kNone, kNone, kNoClass, &bodies::backup},
    {u"postedit_security_locking", kNone, kNone, kNoClass, &bodies::postedit_security_locking},
    {u"pre_edit_display_at_04_OFFLINE", kNone, kNone, kNoClass, &bodies::backup},
    {u"post_edit_display_at_04_OFFLINE", kNone, kNone, kNoClass, &bodies::post_edit_display_at_04_OFFLINE},
    {u"__QMX__init_download", kNone, kNone, kNoClass, &bodies::init_download},
    {u"__QMX__post_download", kNone, kNone, kNoClass, &bodies::post_download},
    {u"__QMX__post_upload", kNone, kNone, kNoClass, &bodies::map_instr_and_softw_no},
    {u"__QMX__pre_download", kNone, kNone, kNoClass, &bodies::pre_download},
}};
// clang-format on

} // namespace dd::methods
