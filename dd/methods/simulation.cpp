// The current simulation and the readouts: both run until the user aborts, and each registers
// the abort method that switches the simulation off or offers to reset the value shown.
#include <array>

#include "dd/methods/bodies.h"
#include "dd/methods/item_names.h"

namespace dd::methods::bodies {

namespace {

constexpr Handling kLoopHandling[] = {Handling::responseCode, Handling::commStatus,
                                      Handling::deviceStatus};

constexpr Frame kSimulationFrame{kStatusOnly, kLoopHandling};

constexpr Local kReadoutLocals[] = {Local::rc, Local::varid, Local::status};
constexpr Frame kReadoutFrame{kReadoutLocals, kLoopHandling};

constexpr Local kAbortDynamicLocals[] = {Local::rc, Local::status};
constexpr Frame kAbortDynamicFrame{kAbortDynamicLocals, kLoopHandling};

constexpr std::int16_t kSimulationOff = 0;
constexpr std::int16_t kSimulationOn = 1;

constexpr std::u16string_view kSimulatedCurrentPrompt = u"SIM. CURRENT|049SIM. STROMAUSGANG";

// A readout shows one device value every three seconds; an empty unit variable means that the
// value has no unit in the prompt.
struct Readout {
    MethodName name;
    VariableName valueVariable;
    std::u16string_view unitVariable;
    arrays::IndexedParameter index;
    std::u16string_view prompt;
};

// clang-format off
constexpr std::array<Readout, 6> kReadouts{{
    {u"last_diag_meth", u"last_diagnostic", u"", P::last_diagnostic, u"LAST DIAGNOSTIC      >%{0}|049LETZT. DIAGN. CODE   >%{0}"},
    {u"int_count_high_meth", u"int_count_high", u"", P::int_count_high, u"INT. COUNTER HIGH     %{0}|049INT. ZAEHLER HIGH     %{0}"},
    {u"sensor_pres_min_meth", u"sensor_pressure_min", u"pressure_unit", P::sensor_pressure_min, u"PEAK HOLD P MIN        >%{0} %{1}|049SCHLEPPZ. P MIN           >%{0} %{1}"},
    {u"sensor_pres_max_meth", u"sensor_pressure_max", u"pressure_unit", P::sensor_pressure_max, u"PEAK HOLD P MAX        >%{0} %{1}|049SCHLEPPZ. P MAX           >%{0} %{1}"},
    {u"temp_value_min_meth", u"temperature_value_min", u"temperature_units", P::temperature_value_min, u"PEAK HOLD T MIN     >%{0} %{1}|049SCHLEPPZ. T MIN      >%{0} %{1}"},
    {u"temp_value_max_meth", u"temperature_value_max", u"temperature_units", P::temperature_value_max, u"PEAK HOLD T MAX     >%{0} %{1}|049SCHLEPPZ. T MAX      >%{0} %{1}"},
}};
// clang-format on
DD_CHECK_ITEMS(!kBodiesCompareAtCompileTime || listsTheMethodsOf(kReadouts, &readout));

#ifdef DD_CHECK_ITEM_NAMES
// A unit variable, where a readout shows one, is a registered variable.
consteval bool readoutUnitsRegistered() {
    for (const Readout& r : kReadouts) {
        if (!r.unitVariable.empty() &&
            !registry::isRegistered(r.unitVariable, host::kVariableKind)) {
            return false;
        }
    }
    return true;
}
static_assert(readoutUnitsRegistered());
#endif

constexpr std::int32_t kReadoutSeconds = 3;

constexpr std::u16string_view kResetValuePrompt = u"Reset value?|049Wert zuruecksetzen?";
constexpr std::u16string_view kYesNo = u"Yes;No|049Ja;Nein";
constexpr std::int32_t kYes = 0;

} // namespace

void sim_current(const BodyCall& call) {
    MethodRun m(call, kSimulationFrame);
    m.perform([&] {
        m->AddAbortMethod(method(u"abort_simulation"));
        m->AssignInteger(variable(u"switch_sim"), kSimulationOn);
        m.setIndex(P::switch_sim);
        m.write();
        if (const std::uint8_t code = m.responseCode(); code != 0) {
            // A warning means the simulation is on: abort_simulation stays to switch it off.
            if (!MethodRun::isWarning(MethodRun::kWriteUnitParameter, code)) {
                m->RemoveAbortMethod(method(u"abort_simulation"));
                m.displayResponseStatus(MethodRun::kWriteUnitParameter, m.responseCode());
                return;
            }
            m.displayResponseStatus(MethodRun::kWriteUnitParameter, m.responseCode());
        }
        while (m.nextPass()) {
            m.getDeviceVariableValue(kSimulatedCurrentPrompt, MethodRun::noIds(),
                                     variable(u"simulation_current"));
            m.setIndex(P::simulation_current);
            m.write();
            m.reportResponse(MethodRun::kWriteUnitParameter);
        }
    });
}

void abort_simulation(const BodyCall& call) {
    MethodRun m(call, kSimulationFrame);
    m.perform([&] {
        m->AssignInteger(variable(u"switch_sim"), kSimulationOff);
        m.setIndex(P::switch_sim);
        m.write();
        m.reportResponse(MethodRun::kWriteUnitParameter);
    });
}

void readout(const BodyCall& call) {
    const Readout& r = rowFor(kReadouts, call.name);
    MethodRun m(call, kReadoutFrame);
    bool indexSet = false;
    m.perform(
        [&] {
            m->AddAbortMethod(method(u"abort_dynamic"));
            m.variableId(0, r.valueVariable);
            if (!r.unitVariable.empty()) {
                m.variableId(1, r.unitVariable);
            }
            m.setIndex(r.index); // the only assignment: abort_dynamic writes back at this index
            indexSet = true;
            while (m.nextPass()) {
                m.read();
                m.reportResponse(MethodRun::kReadUnitParameter);
                m.delay(kReadoutSeconds, r.prompt, m.ids());
            }
        },
        [&] {
            // Aborted while the ids were being fetched: abort_dynamic must still write
            // this readout's own value, not whatever index an earlier method left.
            if (!indexSet) {
                m.setIndex(r.index);
            }
        });
}

void abort_dynamic(const BodyCall& call) {
    MethodRun m(call, kAbortDynamicFrame);
    m.perform([&] {
        m.setRc(m.selectFromList(kResetValuePrompt, MethodRun::noIds(), kYesNo));
        if (m.rc() != kYes) {
            return;
        }
        // The index is left as the aborted readout set it.
        m.write();
        m.reportResponse(MethodRun::kWriteUnitParameter);
    });
}

} // namespace dd::methods::bodies
