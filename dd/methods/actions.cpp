// Actions the host runs around the editing, reading and writing of single variables: they keep
// the two units, the backups and the display value at 20 mA consistent, write edited table
// points at once, map the software number and wait for the device after a reset.
#include <array>

#include "dd/methods/bodies.h"
#include "dd/methods/item_names.h"

namespace dd::methods::bodies {

namespace {

constexpr Frame kPlainFrame{};

constexpr Handling kResponseCodeHandling[] = {Handling::responseCode};
constexpr Frame kResetWaitFrame{kStatusOnly, kResponseCodeHandling};

constexpr Handling kTablePointHandling[] = {Handling::responseCode, Handling::commStatus,
                                            Handling::deviceStatus};
constexpr Frame kTablePointFrame{kStatusOnly, kTablePointHandling};

constexpr std::int32_t kResetPollSeconds = 8;
constexpr std::u16string_view kDeviceResetMessage =
    u"Device reset...|049Gerät wird zurückgesetzt...";

// A table point write sends the edited variable (xy_table_index, xy_table_X, xy_table_Y) at its
// index of variable_array_val.
struct TablePoint {
    MethodName name;
    arrays::IndexedParameter index;
};
// clang-format off
constexpr std::array<TablePoint, 3> kTablePoints{{
    {u"post_edit_37", P::xy_table_index},
    {u"post_edit_38", P::xy_table_X},
    {u"post_edit_39", P::xy_table_Y},
}};
// clang-format on
DD_CHECK_ITEMS(!kBodiesCompareAtCompileTime || listsTheMethodsOf(kTablePoints, &table_point_write));

// After an edit of one unit, the other unit follows while the two are not yet synchronised.
struct UnitCopy {
    MethodName name;
    VariableName destination;
    VariableName source;
};
// clang-format off
constexpr std::array<UnitCopy, 2> kUnitCopies{{
    {u"post_edit_pressure_unit_edit", u"lin_units_edit", u"pressure_unit_edit"},
    {u"post_edit_lin_units_edit", u"pressure_unit_edit", u"lin_units_edit"},
}};
// clang-format on
DD_CHECK_ITEMS(!kBodiesCompareAtCompileTime || listsTheMethodsOf(kUnitCopies, &unit_copy));

// Before an edit the variable is copied to its backup.
struct Backup {
    MethodName name;
    VariableName backup;
    VariableName source;
};
// clang-format off
constexpr std::array<Backup, 2> kBackups{{
    {u"preedit_security_locking", u"security_locking_BACKUP", u"security_locking"},
    {u"pre_edit_display_at_04_OFFLINE", u"display_at_04_BACKUP", u"display_at_04_OFFLINE"},
}};
// clang-format on
DD_CHECK_ITEMS(!kBodiesCompareAtCompileTime || listsTheMethodsOf(kBackups, &backup));

// The check fails on a group that misses one of the methods running its body.
DD_CHECK_ITEMS(!kBodiesCompareAtCompileTime ||
               !listsTheMethodsOf(std::array<Backup, 1>{{kBackups[0]}}, &backup));

constexpr std::int16_t kPercentUnit = 57;
constexpr std::int16_t kNoUnit = 0;

// The modes whose values are percentages: the level and percent modes and square root.
bool isPercentMode(std::int16_t mode) {
    using namespace linearisation;
    return mode == kLevelManual || mode == kLevelHorizontalCylinder || mode == kLevelLinear ||
           mode == kPressurePercent || mode == kSquareRoot;
}

} // namespace

void method_actualize_default_values(const BodyCall& call) {
    MethodRun m(call, kResetWaitFrame);
    m.perform([&] {
        m.setIndex(P::default_values);
        m.read();
        // Any response code but 0 means that the device is still busy with the reset.
        while (m.responseCode() != 0 && m.nextPass()) {
            m.delay(kResetPollSeconds, kDeviceResetMessage, MethodRun::noIds());
            m.read();
        }
    });
}

void table_point_write(const BodyCall& call) {
    const TablePoint& t = rowFor(kTablePoints, call.name);
    MethodRun m(call, kTablePointFrame);
    m.perform([&] {
        m.setIndex(t.index);
        m.write();
        m.reportResponse(MethodRun::kWriteUnitParameter);
    });
}

void post_edit_linearisation_mode(const BodyCall& call) {
    MethodRun m(call, kPlainFrame);
    m.perform([&] {
        const std::int16_t mode = m->GetIntegerValue(variable(u"linearisation_mode"));
        std::int16_t unit = kNoUnit;
        if (mode == linearisation::kLinear) {
            unit = m->GetIntegerValue(variable(u"pressure_unit_edit"));
        } else if (isPercentMode(mode)) {
            unit = kPercentUnit;
        }
        m->SetIntegerValue(variable(u"lin_units_edit"), unit);
        m->SaveValues();
    });
}

void unit_copy(const BodyCall& call) {
    const UnitCopy& u = rowFor(kUnitCopies, call.name);
    MethodRun m(call, kPlainFrame);
    m.perform([&] {
        const std::int16_t mode = m->GetIntegerValue(variable(u"linearisation_mode"));
        const std::int16_t synchronised = m->GetIntegerValue(variable(u"sync_units_edit"));
        if (mode == linearisation::kLinear && synchronised == 0) {
            m->AssignVariable(u.destination, u.source);
            m->SaveValues();
        }
    });
}

void post_read_unit(const BodyCall& call) {
    MethodRun m(call, kPlainFrame);
    // Once a unit has been read from the device, edits no longer copy one unit to the other.
    m.perform([&] { m->SetIntegerValue(variable(u"sync_units_edit"), 1); });
}

void map_instr_and_softw_no(const BodyCall& call) {
    MethodRun m(call, kPlainFrame);
    m.perform([&] {
        std::int16_t version = 0;
        if (m->GetLongValue(variable(u"instr_and_softw_no")) >= kVersion71) {
            version = m->GetLongValue(variable(u"instr_and_softw_no")) < kVersion72 ? kVersion71
                                                                                    : kVersion72;
        }
        m->SetIntegerValue(variable(u"instr_and_softw_no_ENUM"), version);
        m->SaveValues();
    });
}

void backup(const BodyCall& call) {
    const Backup& b = rowFor(kBackups, call.name);
    MethodRun m(call, kPlainFrame);
    m.perform([&] {
        m->AssignVariable(b.backup, b.source);
        m->SaveValues();
    });
}

void postedit_security_locking(const BodyCall& call) {
    MethodRun m(call, kPlainFrame);
    m.perform([&] {
        // The device cannot be locked for good by an edit: the edit is taken back.
        if (m->GetLongValue(variable(u"security_locking")) == kPermanentLock) {
            m->AssignVariable(variable(u"security_locking"), variable(u"security_locking_BACKUP"));
        }
        m->SaveValues();
    });
}

void post_edit_display_at_04_OFFLINE(const BodyCall& call) {
    MethodRun m(call, kPlainFrame);
    // The display value at 20 mA moves by as much as the edit moved the one at 4 mA.
    m.perform([&] {
        const double before = m->GetFloatValue(variable(u"display_at_04_BACKUP"));
        const double at20 = m->GetFloatValue(variable(u"display_at_20"));
        const double at4 = m->GetFloatValue(variable(u"display_at_04_OFFLINE"));
        m->SetFloatValue(variable(u"display_at_20"), toSingle((at4 - before) + at20));
        m->SaveValues();
    });
}

} // namespace dd::methods::bodies
