/*
 * Answers the dynamic conditions of the device variables by reading other variables through
 * DeviceState and matching them against fixed values. Some functions push enumeration entries into
 * an EntrySink: unit lists, alarm choices, linearisation modes, edit modes and firmware versions.
 * Others return a print format, a unit text, a class mask or a writable flag. Each call queries
 * the state on its own, so they can be made in any order. The linearisation mode and the firmware
 * version drive most of the choices.
 */
#include "dd/variables/conditions.h"

#include <array>
#include <initializer_list>
#include <span>

#include "dd/common/conditions.h"
#include "dd/common/device_facts.h"
#include "dd/variables/unit_lists.h"

namespace dd::variables {

namespace {

// Names of the variables looked up in DeviceState.
constexpr std::u16string_view kFormat = u"format";
constexpr std::u16string_view kMode = u"linearisation_mode";
constexpr std::u16string_view kLinUnitsEdit = u"lin_units_edit";
constexpr std::u16string_view kEditMode = u"linearization_edit_mode";
constexpr std::u16string_view kFirmware = u"instr_and_softw_no";
constexpr std::u16string_view kFirmwareEnum = u"instr_and_softw_no_ENUM";
constexpr std::u16string_view kSecurityLocking = u"security_locking";

using namespace linearisation;

// Table edit modes that let the user type points.
constexpr std::int32_t kManualEntry = 1;
// Only edit mode 2 counts as semiautomatic in the checks below. Edit mode 4 is not matched by
// either constant, so with it neither table axis is writable.
constexpr std::int32_t kSemiautomatic = 2;

// Tests the variable against each value in turn, reading it again for every test; all tests
// run even after one has held.
bool anyOf(DeviceState& state, std::u16string_view variable,
           std::initializer_list<std::int32_t> values) {
    bool any = false;
    for (const std::int32_t v : values) {
        const bool hit = state.is(variable, v);
        any = any || hit;
    }
    return any;
}

// Rows are taken by position, not by value. The first three are always offered, and the last three
// only for firmware newer than 7.1. This is why the values are not ascending and the table is not
// put through isCodeTable.
constexpr std::array<EnumEntry, 6> kAlarmSelectionEntries{
    {
     {1, u"|en|MIN. ALARM|de|MIN. ALARM", u""},
     {0, u"|en|MAX. ALARM|de|MAX. ALARM", u""},
     {2, u"|en|VALUE HOLD|de|MESSWERTHALTEN", u""},
     {242, u"|en|VALUE HOLD EXT.|de|MESSW.HALT.ERW.", u""},
     {241, u"|en|MAX.ALARM EXT.|de|MAX.ALARM ERW.", u""},
     {240, u"|en|MIN.ALARM EXT.|de|MIN.ALARM ERW.", u""},
     }
};

// Rows and their order follow the older firmware. The later table moves kSquareRoot to the end and
// labels it as disabled.
constexpr std::array<EnumEntry, 6> kLinearisationModesBefore71{
    {
     {kLinear, u"Linear|049Linear", u""},
     {kSquareRoot, u"Square root|049radiziend", u""},
     {kPressurePercent, u"Pressure %|049Druck %", u""},
     {kLevelLinear, u"Level linear|049Fuellst. linear", u""},
     {kLevelHorizontalCylinder, u"Level hor. cyl.|049Fuellst. zyl. l.", u""},
     {kLevelManual, u"Level manual|049Fuellst. Kennl.", u""},
     }
};

constexpr std::array<EnumEntry, 6> kLinearisationModesFrom71{
    {
     {kLinear, u"LINEAR|049LINEAR", u""},
     {kPressurePercent, u"PRESSURE %|049DRUCK %", u""},
     {kLevelLinear, u"LEVEL LINEAR|049FUELLST. LINEAR", u""},
     {kLevelHorizontalCylinder, u"LEVEL HOR. CYL.|049FUELLST. ZYL. L.", u""},
     {kLevelManual, u"LEVEL MANUAL|049FUELLST. KENNL.", u""},
     {kSquareRoot, u"DISABLED|049DISABLED", u""},
     }
};

// The first four rows are always offered. The fifth, value 4, is added only for firmware before
// 7.1.
constexpr std::array<EnumEntry, 5> kLinearizationEditModes{
    {
     {0, u"ACTIVATE TABLE|049TAB.AKTIVIEREN", u""},
     {1, u"MANUAL        |049MANUELL       ", u""},
     {2, u"SEMIAUTOMATIC |049HALBAUTOMAT.  ", u""},
     {3, u"CLEAR         |049LOESCHEN      ", u""},
     {4, u"SEMIAUTOMATIC |049HALBAUTOMAT.  ", u""},
     }
};

// Version 7.0 is stored as 0, while the later versions reuse the numeric firmware constants, so
// they can be compared with the firmware value.
constexpr EnumEntry kVersion70Entry{0, u"VERSION 7.0|049VERSION 7.0", u""};
constexpr EnumEntry kVersion71Entry{kVersion71, u"VERSION 7.1|049VERSION 7.1", u""};
constexpr EnumEntry kVersion72Entry{kVersion72, u"VERSION 7.2|049VERSION 7.2", u""};

// The unit list of the mode that display values use; pressure percent has none.
std::span<const EnumEntry> displayUnitList(DeviceState& state) {
    // Pressure percent matches no branch here and yields an empty list, unlike
    // linearisedUnitEntries, which gives it the level units.
    if (state.is(kMode, kLinear)) {
        return kPressureUnits;
    }
    if (state.is(kMode, kSquareRoot)) {
        return kFlowUnits;
    }
    if (anyOf(state, kMode, {kLevelLinear, kLevelManual})) {
        return kLevelUnits;
    }
    if (state.is(kMode, kLevelHorizontalCylinder)) {
        return kVolumeUnits;
    }
    return {};
}

} // namespace

// Format values 0 to 4 pick the entry at the same index; for example, format 2 gives "7.2f". Any
// other value falls through to the same text as format 0.
std::u16string_view measuredValueFormat(DeviceState& state) {
    static constexpr std::array<std::u16string_view, 5> kByFormat{u"6.0f", u"7.1f", u"7.2f",
                                                                  u"7.3f", u"7.4f"};
    for (std::size_t f = 0; f < kByFormat.size(); ++f) {
        if (state.is(kFormat, static_cast<std::int32_t>(f))) {
            return kByFormat.at(f);
        }
    }
    return u"6.0f";
}

// When the mode matches none of the branches, nothing is added to the sink.
void linearisedUnitEntries(DeviceState& state, EntrySink& sink) {
    if (state.is(kMode, kLinear)) {
        sink.addAll(kPressureUnits);
    } else if (state.is(kMode, kSquareRoot)) {
        sink.addAll(kFlowUnits);
    } else if (anyOf(state, kMode, {kPressurePercent, kLevelLinear, kLevelManual})) {
        sink.addAll(kLevelUnits);
    } else if (state.is(kMode, kLevelHorizontalCylinder)) {
        sink.addAll(kVolumeUnits);
    }
}

std::optional<std::u16string_view> displayValueUnit(DeviceState& state) {
    if (state.is(kMode, kPressurePercent)) {
        return u"%";
    }
    const std::span<const EnumEntry> list = displayUnitList(state);
    if (list.empty()) {
        return std::nullopt;
    }
    // The unit is read as a double and compared for exact equality with each entry's integer
    // value. A value of 7.0 matches entry 7, while any fractional value matches nothing and gives
    // no unit.
    const double unit = state.value(kLinUnitsEdit);
    for (const EnumEntry& e : list) {
        if (unit == e.value) {
            return e.description;
        }
    }
    return std::nullopt;
}

void alarmSelectionEntries(DeviceState& state, EntrySink& sink) {
    const std::span<const EnumEntry> all(kAlarmSelectionEntries);
    sink.addAll(all.first(3));
    // Both firmware values are read every time. Each must be strictly above 7.1, so a value equal
    // to 7.1 does not unlock the extended entries.
    const bool device = state.value(kFirmware) > kVersion71;
    const bool chosen = state.value(kFirmwareEnum) > kVersion71;
    if (device || chosen) {
        sink.addAll(all.subspan(3));
    }
}

void linearisationModeEntries(DeviceState& state, EntrySink& sink) {
    sink.addAll(firmwareBefore71(state) ? std::span<const EnumEntry>(kLinearisationModesBefore71)
                                        : std::span<const EnumEntry>(kLinearisationModesFrom71));
}

void linearizationEditModeEntries(DeviceState& state, EntrySink& sink) {
    const std::span<const EnumEntry> all(kLinearizationEditModes);
    sink.addAll(all.first(4));
    if (firmwareBefore71(state)) {
        sink.add(all[4]);
    }
}

// The entries add up downward. Firmware below 7.1 gets 7.0, 7.1 and 7.2. Firmware from 7.1 up to
// below 7.2 gets 7.1 and 7.2. Firmware at 7.2 or above gets only 7.2. Entries always come out in
// ascending order.
void firmwareVersionEntries(DeviceState& state, EntrySink& sink) {
    if (state.value(kFirmware) < kVersion71) {
        sink.add(kVersion70Entry);
    }
    if (state.value(kFirmware) < kVersion72) {
        sink.add(kVersion71Entry);
    }
    sink.add(kVersion72Entry);
}

ClassMask xyTableXClasses(DeviceState& state) {
    // Semiautomatic tables fill X from the device as it runs, so X is classed dynamic then and
    // device otherwise.
    return state.is(kEditMode, kSemiautomatic) ? kDynamic : kDevice;
}

bool xyTableXWritable(DeviceState& state) {
    return state.is(kEditMode, kManualEntry);
}

bool xyTableYWritable(DeviceState& state) {
    // Y is writable in both typing modes, while X is writable only in manual entry.
    return anyOf(state, kEditMode, {kSemiautomatic, kManualEntry});
}

bool firmwareVersionWritable(DeviceState& state) {
    // Writable only while the firmware value is zero or below; any positive firmware value locks
    // it.
    return !(state.value(kFirmware) > 0);
}

bool securityLockingWritable(DeviceState& state) {
    return !state.is(kSecurityLocking, kPermanentLock);
}

bool levelOrVolumeMode(DeviceState& state) {
    // Pressure percent is left out here, although linearisedUnitEntries groups it with the level
    // modes.
    return anyOf(state, kMode, {kLevelManual, kLevelLinear, kLevelHorizontalCylinder});
}

bool manualCurveMode(DeviceState& state) {
    return state.is(kMode, kLevelManual);
}

} // namespace dd::variables
