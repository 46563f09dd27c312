// Calibrations against the applied pressure: range points and bias taken from the pressure
// applied now, the zero correction and the two sensor trims entered by the user.
#include <array>
#include <initializer_list>

#include "dd/methods/bodies.h"
#include "dd/methods/item_names.h"

namespace dd::methods::bodies {

namespace {

constexpr Handling kCalibrationHandling[] = {Handling::responseCode};

constexpr Local kRangePointLocals[] = {Local::rc, Local::varid, Local::status};
constexpr Frame kRangePointFrame{kRangePointLocals, kCalibrationHandling};

constexpr Local kEntryLocals[] = {Local::fval,   Local::rc,           Local::varid,
                                  Local::status, Local::disp_string1, Local::slen1};
constexpr Frame kEntryFrame{kEntryLocals, kCalibrationHandling};

// The range-point methods set the point or the bias from the pressure applied now.
struct RangePoint {
    MethodName name;
    VariableName shownVariable;
    arrays::IndexedParameter read;
    CommandNumber command;
    std::initializer_list<arrays::IndexedParameter> readBack; // in this order
    std::u16string_view choices;
};

// clang-format off
constexpr std::array<RangePoint, 3> kRangePoints{{
    {u"automatic_4mA", u"bias_damped_pressure", P::bias_damped_pressure, 37, {P::lower_range_value, P::upper_range_value}, u"Set as 4 mA value;Read new value|049Als 4 mA setzen;Wert neu einlesen"},
    {u"automatic_20mA", u"bias_damped_pressure", P::bias_damped_pressure, 36, {P::lower_range_value, P::upper_range_value}, u"Set as 20 mA value;Read new value|049Als 20 mA setzen;Wert neu einlesen"},
    {u"automatic_bias", u"damped_pressure", P::damped_pressure, 43, {P::bias_pressure, P::lower_range_value, P::upper_range_value}, u"Set as bias value;Read new value|049Als BIAS-Druck setzen;Wert neu einlesen"},
}};
// clang-format on
DD_CHECK_ITEMS(!kBodiesCompareAtCompileTime || listsTheMethodsOf(kRangePoints, &range_point));

constexpr std::u16string_view kAppliedValuePrompt =
    u"Current applied process value:       >%{0} %{1}"
    u"|049Jetzt anliegender Prozesswert:       >%{0} %{1}";
constexpr std::int32_t kSetChoice = 0;

// The sensor trims let the user enter the pressure of a trim point.
struct SensorTrim {
    MethodName name;
    VariableName trimVariable;
    arrays::IndexedParameter write;
    std::u16string_view promptWithValues;
    std::u16string_view promptWithoutValues;
};

// clang-format off
constexpr std::array<SensorTrim, 2> kSensorTrims{{
    {u"automatic_low_sensor_cal", u"low_sensor_cal", P::low_sensor_cal,
     u"LOW SENSOR TRIM      DAMPED PRESSURE      >%{0} %{1}|049LOW SENSOR TRIM      GEDÄMPFTER DRUCK     >%{0} %{1}",
     u"LOW SENSOR TRIM   DAMPED PRESSURE|049LOW SENSOR TRIM   GEDÄMPFTER DRUCK"},
    {u"automatic_high_sensor_cal", u"high_sensor_cal", P::high_sensor_cal,
     u"HIGH SENSOR TRIM     DAMPED PRESSURE      >%{0} %{1}|049HIGH SENSOR TRIM     GEDÄMPFTER DRUCK     >%{0} %{1}",
     u"HIGH SENSOR TRIM   DAMPED PRESSURE|049HIGH SENSOR TRIM   GEDÄMPFTER DRUCK"},
}};
// clang-format on
DD_CHECK_ITEMS(!kBodiesCompareAtCompileTime || listsTheMethodsOf(kSensorTrims, &sensor_trim));

constexpr std::u16string_view kPressureStablePrompt =
    u"Press OK when pressure is stable"
    u"|fr|Appuyer sur OK quand la pression est stable."
    u"|de|OK drücken wenn Druck stabil beaufschlagt."
    u"|kt|aturyokuga annteisitara .b.OK.e.wo ositekudasai";

constexpr std::u16string_view kZeroCorrectionPrompt =
    u"ZERO CORRECTION      DAMPED PRESSURE      >%{0} %{1}"
    u"|049ZERO CORRECTION      GEDÄMPFTER DRUCK     >%{0} %{1}";

// What the zero correction reads back after it wrote the correction.
constexpr arrays::IndexedParameter kZeroCorrectionReadBacks[] = {
    P::zero_correction_value, P::low_sensor_cal, P::high_sensor_cal};

// Devices from version 7.1 on show the trim prompt without values.
constexpr std::int32_t kTrimWithoutValuesFrom = kVersion71;

// The first steps of the entry methods: wait for a stable pressure, then name the pressure
// and its unit for the prompts.
void confirmStablePressure(MethodRun& m) {
    m.setDisplayText(m->DictionaryString(kPressureStablePrompt));
    m.acknowledgeDisplay(MethodRun::noIds());
    m.variableId(0, variable(u"damped_pressure"));
    m.variableId(1, variable(u"pressure_unit"));
}

} // namespace

void range_point(const BodyCall& call) {
    const RangePoint& p = rowFor(kRangePoints, call.name);
    MethodRun m(call, kRangePointFrame);
    m.perform([&] {
        m.variableId(0, p.shownVariable);
        m.variableId(1, variable(u"pressure_unit"));
        while (m.nextPass()) {
            m.setIndex(p.read);
            m.read();
            m.setRc(m.selectFromList(kAppliedValuePrompt, m.ids(), p.choices));
            if (m.rc() != kSetChoice) {
                continue; // "Read new value", or any answer that is not the first choice
            }
            m.send(p.command);
            m.reportResponse(p.command);
            for (const arrays::IndexedParameter readBack : p.readBack) {
                m.setIndex(readBack);
                m.read();
                m.reportResponse(MethodRun::kReadUnitParameter);
            }
        }
    });
}

void automatic_zero_correction(const BodyCall& call) {
    MethodRun m(call, kEntryFrame);
    m.perform([&] {
        confirmStablePressure(m);
        m.setFval(toSingle(m->FloatValue(variable(u"zero_correction"))));
        m.setIndex(P::damped_pressure);
        m.read();
        m.setRc(m.getLocalVariableValue(kZeroCorrectionPrompt, m.ids()));
        if (m.rc() != 0) {
            return;
        }
        m->AssignFloat(variable(u"zero_correction"), m.fval());
        m.setIndex(P::zero_correction);
        m.write();
        // An error ends the method; a warning (the value was written, perhaps adjusted) is
        // shown and the read-backs fetch what the device now holds.
        if (const std::uint8_t shown = m.reportResponse(MethodRun::kWriteUnitParameter);
            shown != 0 && !MethodRun::isWarning(MethodRun::kWriteUnitParameter, shown)) {
            return;
        }
        for (const arrays::IndexedParameter readBack : kZeroCorrectionReadBacks) {
            m.setIndex(readBack);
            m.read();
        }
    });
}

void sensor_trim(const BodyCall& call) {
    const SensorTrim& t = rowFor(kSensorTrims, call.name);
    MethodRun m(call, kEntryFrame);
    m.perform([&] {
        confirmStablePressure(m);
        m.setFval(toSingle(m->FloatValue(t.trimVariable)));
        if (m->GetIntegerValue(variable(u"instr_and_softw_no")) < kTrimWithoutValuesFrom) {
            m.setIndex(P::damped_pressure);
            m.read();
            m.setRc(m.getLocalVariableValue(t.promptWithValues, m.ids()));
        } else {
            m.setIndex(P::xy_table_index);
            m.read();
            m.setRc(m.getLocalVariableValue(t.promptWithoutValues, m.ids()));
        }
        if (m.rc() != 0) {
            return;
        }
        m->AssignFloat(t.trimVariable, m.fval());
        m.setIndex(t.write);
        m.write();
        m.reportResponse(MethodRun::kWriteUnitParameter);
    });
}

} // namespace dd::methods::bodies
