// The hooks the host runs around a download of a whole dataset: they stop a download to a
// write-protected device or to a device of another software version, unlock the device for
// the transfer and restore its locking code afterwards. Also the reset of the device's
// configuration-changed flag.
#include "dd/methods/bodies.h"
#include "dd/methods/item_names.h"

namespace dd::methods::bodies {

namespace {

constexpr Handling kDownloadHandling[] = {Handling::commStatus, Handling::noDevice};
constexpr Frame kDownloadFrame{{}, kDownloadHandling};
constexpr Frame kPreDownloadFrame{kStatusOnly, kDownloadHandling};

constexpr Handling kResetFlagHandling[] = {Handling::responseCode, Handling::noDevice,
                                           Handling::commStatus, Handling::deviceStatus};
constexpr Frame kResetFlagFrame{kStatusOnly, kResetFlagHandling};

// The transactions of commands 144 and 145: a plain write, and those that carry the locking
// state and the software number.
constexpr std::int16_t kWithLockingState = 2;
constexpr std::int16_t kWithSoftwareNumber = 3;
constexpr std::int16_t kPlainWrite = 1;

DD_CHECK_ITEMS(registry::hasTransaction(MethodRun::kReadUnitParameter, kWithLockingState) &&
               registry::hasTransaction(MethodRun::kReadUnitParameter, kWithSoftwareNumber) &&
               registry::hasTransaction(MethodRun::kWriteUnitParameter, kWithLockingState) &&
               registry::hasTransaction(MethodRun::kWriteUnitParameter, kPlainWrite));

constexpr CommandNumber kReadPvSensorInfo = 14;
constexpr CommandNumber kResetConfigurationChangeFlag = 38;

// __QMX__abort_process: go on, stop for write protection, stop for another software version.
constexpr std::int16_t kContinue = 0;
constexpr std::int16_t kAbortWriteProtected = 1;
constexpr std::int16_t kAbortVersionMismatch = 2;

// Whether the device does not match the software version `dataset` the dataset is made for;
// the device's number is read only when the dataset names a known version.
bool versionMismatch(MethodRun& m, std::int32_t dataset) {
    const auto device = [&] { return m->GetLongValue(variable(u"instr_and_softw_no_DIAGNOSTIC")); };
    switch (dataset) {
    case kVersion72:
        return device() < kVersion72;
    case kVersion71:
        return device() != kVersion71;
    case 0:
        return device() >= kVersion71;
    default:
        return false;
    }
}

// Sets the locking code back to the one saved before the unlock and writes it to the device.
// `checked`: followed by the abort check, as in the post-download hook; unchecked when an
// abort is already under way.
void restoreLockingCode(MethodRun& m, bool checked) {
    m->SetLongValue(variable(u"security_locking"),
                    m->GetLongValue(variable(u"security_locking_BACKUP")));
    m.setIndex(P::security_locking);
    if (checked) {
        m.sendTransaction(MethodRun::kWriteUnitParameter, kPlainWrite);
    } else {
        m->SendTransaction(MethodRun::kWriteUnitParameter, kPlainWrite);
    }
    m->SaveValues();
}

} // namespace

void init_download(const BodyCall& call) {
    MethodRun m(call, kDownloadFrame);
    m.perform([&] {
        m.setIndex(P::security_locking);
        m.sendTransaction(MethodRun::kReadUnitParameter, kWithLockingState);
        if (m->GetLongValue(variable(u"security_locking_DIAGNOSTIC")) == kPermanentLock) {
            m->SetIntegerValue(variable(u"__QMX__abort_process"), kAbortWriteProtected);
            m->SaveValues();
        }
    });
}

void pre_download(const BodyCall& call) {
    const Settings& settings = call.call.settings;
    MethodRun m(call, kPreDownloadFrame);
    bool unlockSent = false;
    m.perform(
        [&] {
            const std::int32_t dataset = m->GetLongValue(variable(u"instr_and_softw_no_ENUM"));
            m.setIndex(P::instr_and_softw_no);
            m.sendTransaction(MethodRun::kReadUnitParameter, kWithSoftwareNumber);
            const bool mismatch = versionMismatch(m, dataset);
            m->SetIntegerValue(variable(u"instr_and_softw_no_ENUM"), toInteger(dataset));
            if (mismatch) {
                m->SetIntegerValue(variable(u"__QMX__abort_process"), kAbortVersionMismatch);
                m->SaveValues();
                return;
            }
            if (!settings.unlockCodeNotice.empty()) {
                call.call.model->get_ErrorSink()->ReportError(settings.unlockCodeNotice);
            }
            m->SetLongValue(variable(u"security_locking_BACKUP"),
                            m->GetLongValue(variable(u"security_locking_DIAGNOSTIC")));
            m->SetLongValue(variable(u"security_locking"), settings.unlockCode);
            m->SetLongValue(variable(u"security_locking_DIAGNOSTIC"), settings.unlockCode);
            m.setIndex(P::security_locking);
            unlockSent = true;
            m.sendTransaction(MethodRun::kWriteUnitParameter, kWithLockingState);
            m.setIndex(P::pressure_unit_edit);
            m.write();
            m.send(kReadPvSensorInfo);
            m->SetIntegerValue(variable(u"__QMX__abort_process"), kContinue);
            m->SaveValues();
        },
        [&] {
            // Aborted once the unlock code was sent: no post-download hook will follow,
            // so the device must not stay unlocked.
            if (unlockSent) {
                restoreLockingCode(m, false);
            }
        });
}

void post_download(const BodyCall& call) {
    MethodRun m(call, kDownloadFrame);
    m.perform([&] { restoreLockingCode(m, true); });
}

void reset_configuration_changed_flag(const BodyCall& call) {
    MethodRun m(call, kResetFlagFrame);
    m.perform([&] {
        m.send(kResetConfigurationChangeFlag);
        m.reportResponse(kResetConfigurationChangeFlag);
    });
}

} // namespace dd::methods::bodies
