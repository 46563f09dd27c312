#include "dd/methods/methods.h"

#include <array>
#include <optional>

#include "dd/common/name_index.h"
#include "dd/common/registration.h"
#include "dd/methods/bodies.h"

namespace dd::methods {

namespace {

namespace b = bodies;

// An empty label or help means that the method has none.
struct Row {
    std::u16string_view name;
    std::u16string_view label;
    std::u16string_view help;
    // The one class flag the method sets after clearing all of them, if any.
    std::optional<std::int32_t> classFlag;
    Body body;
};

constexpr std::u16string_view kNone;
constexpr std::optional<std::int32_t> kNoClass;
constexpr std::int32_t kResetFlagClass = 9;

// clang-format off
constexpr std::array<Row, 34> kRows{{
    {u"method_actualize_default_values", u"read reset code", kNone, kNoClass, &b::method_actualize_default_values},
    {u"automatic_4mA", u" 4 mA VALUE AUTOM.|049 4 mA WERT AUTOM.", kNone, kNoClass, &b::range_point},
    {u"automatic_20mA", u"20 mA VALUE AUTOM.|04920 mA WERT AUTOM.", kNone, kNoClass, &b::range_point},
    {u"automatic_bias", u"BIAS PRES. AUTOM.|049BIAS DRUCK AUTOM.", kNone, kNoClass, &b::range_point},
    {u"automatic_low_sensor_cal", u"LOW SENSOR TRIM|049LOW SENSOR TRIM", kNone, kNoClass, &b::sensor_trim},
    {u"automatic_high_sensor_cal", u"HIGH SENSOR TRIM|049HIGH SENSOR TRIM", kNone, kNoClass, &b::sensor_trim},
    {u"abort_simulation", u"ABORT SIMULATION|049BENDIGUNG SIM.", kNone, kNoClass, &b::abort_simulation},
    {u"sim_current", u"SIM. CURRENT|049SIM. STROMAUSGANG", kNone, kNoClass, &b::sim_current},
    {u"abort_dynamic", u"ABORT DYNAMIC|049BENDIGUNG DYN.", kNone, kNoClass, &b::abort_dynamic},
    {u"last_diag_meth", u"LAST DIAGNOSTIC|049LETZT. DIAGN. CODE", kNone, kNoClass, &b::readout},
    {u"sensor_pres_min_meth", u"PEAK HOLD P MIN|049SCHLEPPZ. P MIN", kNone, kNoClass, &b::readout},
    {u"sensor_pres_max_meth", u"PEAK HOLD P MAX|049SCHLEPPZ. P MAX", kNone, kNoClass, &b::readout},
    {u"int_count_high_meth", u"INT. COUNTER HIGH|049INT. ZAEHLER HIGH", kNone, kNoClass, &b::readout},
    {u"temp_value_min_meth", u"PEAK HOLD T MIN|049SCHLEPPZ. T MIN", kNone, kNoClass, &b::readout},
    {u"temp_value_max_meth", u"PEAK HOLD T MAX|049SCHLEPPZ. T MAX", kNone, kNoClass, &b::readout},
    {u"post_edit_37", u"POST_EDIT_37", kNone, kNoClass, &b::table_point_write},
    {u"post_edit_38", u"POST_EDIT_38", kNone, kNoClass, &b::table_point_write},
    {u"post_edit_39", u"POST_EDIT_39", kNone, kNoClass, &b::table_point_write},
    {u"automatic_zero_correction", u"ZERO CORRECTION|049KORR. NULLPKT.", kNone, kNoClass, &b::automatic_zero_correction},
    {u"__QMX__ResetCCFMethod",
     u"|en|Clear Configuration Changed Flag|de|Löschen des Konfigurationsmerkers",
     u"|en|Clear the Configuration Changed Flag of the device. It has to be cleared manually."
     u"|de|Zurücksetzen des Konfigurationsmerkers (Configuration Changed Flag). Es muss vom Anwender manuell zurückgesetzt werden.",
     kResetFlagClass, &b::reset_configuration_changed_flag},
    {u"post_edit_linearisation_mode", u"Select correct unit", u"Select correct unit and send it to device", kNoClass, &b::post_edit_linearisation_mode},
    {u"post_edit_pressure_unit_edit", u"Update PV unit", kNone, kNoClass, &b::unit_copy},
    {u"post_read_pressure_unit_edit", kNone, kNone, kNoClass, &b::post_read_unit},
    {u"post_edit_lin_units_edit", u"Update Pressure unit", kNone, kNoClass, &b::unit_copy},
    {u"post_read_lin_units_edit", kNone, kNone, kNoClass, &b::post_read_unit},
    {u"postread_instr_and_softw_no", kNone, kNone, kNoClass, &b::map_instr_and_softw_no},
    {u"preedit_security_locking", kNone, kNone, kNoClass, &b::backup},
    {u"postedit_security_locking", kNone, kNone, kNoClass, &b::postedit_security_locking},
    {u"pre_edit_display_at_04_OFFLINE", kNone, kNone, kNoClass, &b::backup},
    {u"post_edit_display_at_04_OFFLINE", kNone, kNone, kNoClass, &b::post_edit_display_at_04_OFFLINE},
    {u"__QMX__init_download", kNone, kNone, kNoClass, &b::init_download},
    {u"__QMX__post_download", kNone, kNone, kNoClass, &b::post_download},
    {u"__QMX__post_upload", kNone, kNone, kNoClass, &b::map_instr_and_softw_no},
    {u"__QMX__pre_download", kNone, kNone, kNoClass, &b::pre_download},
}};
// clang-format on

constexpr auto kIndex = indexByName(kRows);

// The host's class set has the flags 0 to 10.
constexpr std::int32_t kClassFlags = 11;

void clearMethodClasses(const host::Ref<host::MethodClassSet>& classes) {
    for (std::int32_t flag = 0; flag < kClassFlags; ++flag) {
        classes->put_Flag(flag, false);
    }
}

void build(const Row& row, const host::Ref<host::Object>& obj) {
    if (row.label.empty() && row.help.empty() && !row.classFlag) {
        return;
    }
    const auto method = host::require<host::Method>(obj, "Obj");
    if (!row.label.empty()) {
        method->put_Label(row.label);
    }
    if (!row.help.empty()) {
        method->put_Help(row.help);
    }
    if (row.classFlag) {
        const host::Ref<host::MethodClassSet> classes = method->get_Classes();
        clearMethodClasses(classes);
        classes->put_Flag(*row.classFlag, true);
    }
}

} // namespace

void Register(const InitCall& call) {
    for (const Row& row : kRows) {
        registerItem<host::Method>(call, row.name, host::kMethodKind);
    }
}

void Compute(const ComputeCall& /*call*/, std::u16string_view name,
             const host::Ref<host::Object>& obj) {
    if (const auto row = kIndex.find(name)) {
        build(kRows[*row], obj);
    }
}

void ComputeValidity(const ComputeCall& /*call*/, std::u16string_view /*name*/,
                     const host::Ref<host::Object>& /*obj*/) {
    // No method computes a validity of its own: the host object keeps the flag it holds.
}

void Execute(const ComputeCall& call, const std::u16string& name,
             const host::Ref<host::Object>& obj, VariantBool& inAbort) {
    if (const auto row = kIndex.find(name)) {
        kRows[*row].body(BodyCall{call, name, obj, inAbort});
    }
}

} // namespace dd::methods
