/*
 * Simulates a pressure transmitter that answers request frames from a table of values, one per
 * variable, numbered by the shared Definitions. The constructor seeds that table from the
 * definitions' defaults, then from the factory settings below, then from the device's own id and
 * polling address. Each answer() filters by address, brings the process values up to date with
 * update(), decodes the request with the command's compiled layout, lets handle() apply the
 * command, runs update() again, and encodes the reply from the held values. The flags for
 * configuration change, cold start and fixed current are shared between handle(), update() and
 * status().
 */
#include "sim/device.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "dd/common/call.h"
#include "dd/common/device_facts.h"
#include "dd/common/parameters.h"

namespace sim {

namespace {

// The simulated unit's factory settings where the definitions give no default.
struct NumberSetting {
    std::string_view name;
    double value;
};
struct TextSetting {
    std::string_view name;
    std::string_view value;
};

// clang-format off
constexpr NumberSetting kFactoryNumbers[] = {
    {"request_preambles",         5},
    {"response_preambles",        5},
    {"universal_revision",        5},
    {"transmitter_revision",      dd::kDeviceRevision},
    {"software_revision",         71},
    {"hardware_revision",         3},
    {"physical_signaling_code",   0},
    {"device_flags",              0},
    {"final_assembly_number",     1001},
    {"write_protect",             0},
    {"private_label_distributor", 17},
    {"lower_range_value",         0},
    {"upper_range_value",         4},
    {"sensor_lower_limit",        -0.1},
    {"sensor_upper_limit",        4},
    {"sensor_minimum_span",       0.04},
    {"sensor_serial_number",      123456},
    {"pressure_damping",          0},
    {"bias_pressure",             0},
    {"display_at_04",             0},
    {"display_at_20",             100},
    {"display_at_04_OFFLINE",     0},
    {"switch_sim",                0},
    {"simulation_current",        4},
    {"max_alarm_current",         22},
    {"alarm_selection_code_1",    0},
    {"instr_and_softw_no",        dd::kVersion71},
    {"security_locking",          0},
    {"burst_command_number",      1},
    {"burst_mode_select",         0},
    {"output_transfer_function",  0},
    {"serial_number",             4711},
    {"sensor_serial_number_matrix", 20260001},
    {"density_factor",            1},
    {"tot_conversion_fact",       1},
    {"format",                    0},
};
// Each text is written through setValue(), which throws std::out_of_range if the component has no
// variable of that name, so the constructor fails rather than skipping it.
constexpr TextSetting kFactoryTexts[] = {
    {"tag",        "TESSARO"},
    {"descriptor", "PRESSURE TRANSM"},
    {"message",    "SIMULATED TESSARO S"},
    {"date",       "2026-01-15"},
    {"user_text",  "SIM"},
};
// clang-format on

constexpr std::uint8_t kMaxPolling = 15;
constexpr std::uint8_t kReadUniqueIdByTag = 11;
// The output in the "alarm minimum" case, and the lowest current command 40 accepts.
constexpr double kLowestCurrent = 3.6;
// The highest current command 40 accepts.
constexpr double kHighestCurrent = 22.5;
// The normal output is clamped to [kLowSaturation, kHighSaturation]; kLowSaturationAt4mA replaces
// the lower bound when current_low_limit is 1.
constexpr double kLowSaturation = 3.8;
constexpr double kLowSaturationAt4mA = 4.0;
constexpr double kHighSaturation = 20.5;
// Command 34 replaces a larger damping with this value and answers "set to nearest".
constexpr double kMaxDamping = 60.0;
// Bounds command 59 enforces on the number of response preambles.
constexpr int kMinPreambles = 5;
constexpr int kMaxPreambles = 20;
// Command 145 with this index may pass write protection when it writes an unlock or lock code.
constexpr std::uint8_t kSecurityLockingParameter = dd::number(dd::Parameter::security_locking);
// Enumeration values update() compares alarm_selection_code_1 and temperature_units with to choose
// the alarm current and the temperature conversion.
constexpr std::int32_t kAlarmMin = 1;
constexpr std::int32_t kAlarmHold = 2;
constexpr std::int32_t kKelvin = 35;
constexpr std::int32_t kFahrenheit = 33;

// Monotonic seconds, the default clock; damping uses only differences, while the waveform phase
// uses the absolute value.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A held value as a whole number; values a state file can make huge or fractional become a
// number no code uses instead of an undefined conversion.
std::int32_t whole(double v) {
    // Truncates toward zero inside the int32 range: 3.7 gives 3, -2.5 gives -2, while NaN,
    // infinity or 3e9 give -1.
    return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0
               ? static_cast<std::int32_t>(v)
               : -1;
}

// The codes after which the command's full reply layout is encoded; any other code yields a reply
// of only the code and status bytes.
bool isWarning(std::uint8_t code) {
    return code == kSuccess || code == kSetToNearest || code == kSpanTooSmall;
}

} // namespace

// The variables the device's own logic uses, numbered once.
struct Device::Ids {
    // Every require() throws std::out_of_range when the component lacks the name, so a Device
    // cannot be built with a missing variable.
    explicit Ids(const Definitions& d)
        : responseCode(d.require("response_code")), deviceStatus(d.require("device_status")),
          pollingAddress(d.require("polling_address")), tag(d.require("tag")),
          manufacturer(d.require("manufacturer_id")), deviceType(d.require("device_type")),
          deviceId(d.require("device_id")), writeProtect(d.require("write_protect")),
          securityLocking(d.require("security_locking")),
          sensorPressure(d.require("sensor_pressure")), damped(d.require("damped_pressure")),
          biased(d.require("bias_damped_pressure")), bias(d.require("bias_pressure")),
          damping(d.require("pressure_damping")), lrv(d.require("lower_range_value")),
          urv(d.require("upper_range_value")), lsl(d.require("sensor_lower_limit")),
          usl(d.require("sensor_upper_limit")), minSpan(d.require("sensor_minimum_span")),
          percent(d.require("percent_range")), pv(d.require("measured_parameter")),
          current(d.require("output_current")), switchSim(d.require("switch_sim")),
          simCurrent(d.require("simulation_current")), lowLimit(d.require("current_low_limit")),
          alarm(d.require("alarm_selection_code_1")), maxAlarm(d.require("max_alarm_current")),
          linMode(d.require("linearisation_mode")), display04(d.require("display_at_04")),
          display20(d.require("display_at_20")), pressureMin(d.require("sensor_pressure_min")),
          pressureMax(d.require("sensor_pressure_max")),
          temperature(d.require("temperature_value")),
          temperatureMin(d.require("temperature_value_min")),
          temperatureMax(d.require("temperature_value_max")),
          temperatureUnits(d.require("temperature_units")),
          status2(d.require("xmtr_specific_status_2")),
          status0(d.require("xmtr_specific_status_0")),
          status1(d.require("xmtr_specific_status_1")),
          arrayIndex(d.require("variable_array_index")),
          formatIndex(d.require("format_table_index")), pressureUnit(d.require("pressure_unit")),
          pressureUnitEdit(d.require("pressure_unit_edit")), linUnits(d.require("lin_units")),
          linUnitsEdit(d.require("lin_units_edit")),
          temperatureUnitsEdit(d.require("temperature_units_edit")),
          preambles(d.require("response_preambles")), percentUnit(d.require("percent_unit")),
          zeroCorrection(d.require("zero_correction")),
          zeroCorrectionValue(d.require("zero_correction_value")) {}
    // Variable numbers, which index both values_ and defs_->variables.
    std::uint16_t responseCode, deviceStatus, pollingAddress, tag, manufacturer, deviceType,
        deviceId, writeProtect, securityLocking, sensorPressure, damped, biased, bias, damping, lrv,
        urv, lsl, usl, minSpan, percent, pv, current, switchSim, simCurrent, lowLimit, alarm,
        maxAlarm, linMode, display04, display20, pressureMin, pressureMax, temperature,
        temperatureMin, temperatureMax, temperatureUnits, status2, status0, status1, arrayIndex,
        formatIndex, pressureUnit, pressureUnitEdit, linUnits, linUnitsEdit, temperatureUnitsEdit,
        preambles, percentUnit, zeroCorrection, zeroCorrectionValue;
};

// Later steps override earlier ones: definition defaults, then factory numbers and texts, then the
// per-device id and polling address. The id is masked to 24 bits because the long address carries
// only three bytes of it, so 0x12345678 becomes 0x345678.
Device::Device(std::shared_ptr<const Definitions> definitions, std::uint32_t deviceId,
               std::uint8_t pollingAddress)
    : clock(steadySeconds), defs_(std::move(definitions)), ownIds_(std::make_unique<Ids>(*defs_)) {
    ids_ = ownIds_.get();
    // Sized to the definitions, so every variable number from them indexes a slot.
    values_ = hart::VariableValues(defs_->variables.size());
    for (std::size_t i = 0; i < defs_->variables.size(); ++i) {
        values_.set(i, defs_->variables[i].initial);
    }
    for (const auto& [name, n] : kFactoryNumbers) {
        setNumber(name, n);
    }
    for (const auto& [name, text] : kFactoryTexts) {
        setValue(name, hart::Value::ofText(text));
    }
    values_.setNumber(ids_->deviceId, deviceId & 0xFFFFFFU);
    values_.setNumber(ids_->pollingAddress, pollingAddress);
}

Device::~Device() = default;

hart::Value Device::get(std::uint16_t variable) const {
    return values_.get(variable);
}

void Device::set(std::uint16_t variable, const hart::Value& value) {
    values_.set(variable, value);
}

std::string Device::name(std::uint16_t variable) const {
    // at() throws std::out_of_range for a number beyond the definitions.
    return defs_->variables.at(variable).name;
}

// Both by-name accessors throw std::out_of_range through require() for an unknown name.
hart::Value Device::value(std::string_view name) const {
    return values_.get(defs_->require(name));
}

void Device::setValue(std::string_view name, const hart::Value& v) {
    values_.set(defs_->require(name), v);
}

// Five bytes: the manufacturer id with only its low six bits kept, the device type, then the
// device id high byte first; id 0x345678 gives 0x34, 0x56, 0x78.
hart::Address Device::longAddress() const {
    const auto id = static_cast<std::uint32_t>(whole(values_.number(ids_->deviceId)));
    return hart::Address::longForm(
        {static_cast<std::uint8_t>(whole(values_.number(ids_->manufacturer)) & 0x3F),
         static_cast<std::uint8_t>(whole(values_.number(ids_->deviceType))),
         static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 8),
         static_cast<std::uint8_t>(id)});
}

// A long address must match all of longAddress(); a short one is compared with the held polling
// address cast to a byte.
bool Device::addressedBy(const hart::Address& address) const {
    if (address.isLong) {
        return address.sameDevice(longAddress());
    }
    return address.polling ==
           static_cast<std::uint8_t>(whole(values_.number(ids_->pollingAddress)));
}

// Built fresh for each reply from the three flags and the bits update() keeps in
// xmtr_specific_status_2 (0x01 saturated, 0x08 outside the sensor limits); "more status" is set
// when any of the three transmitter-specific status variables is nonzero.
std::uint8_t Device::status() const {
    std::uint8_t s = 0;
    const auto has = [&](std::uint16_t id) { return values_.number(id) != 0; };
    if (configChanged_) {
        s |= kConfigurationChanged;
    }
    if (coldStart_) {
        s |= kColdStart;
    }
    if (fixedCurrent_) {
        s |= kLoopCurrentFixed;
    }
    const auto status2 = static_cast<std::uint8_t>(whole(values_.number(ids_->status2)));
    if ((status2 & 0x01) != 0) {
        s |= kLoopCurrentSaturated;
    }
    if ((status2 & 0x08) != 0) {
        s |= kPvOutOfLimits;
    }
    if (has(ids_->status0) || has(ids_->status1) || has(ids_->status2)) {
        s |= kMoreStatus;
    }
    return s;
}

// Either the write_protect variable at 1 or security locking at the permanent-lock value protects
// the device.
bool Device::writeProtected() const {
    return values_.number(ids_->writeProtect) == 1 ||
           values_.number(ids_->securityLocking) == dd::kPermanentLock;
}

// Only commands whose definitions list the write-protected code are refused, so reads keep
// answering while protected.
bool Device::writesRefusedWhenProtected(std::uint8_t command) const {
    const auto codes = defs_->responseCodes.find(command);
    return codes != defs_->responseCodes.end() && codes->second.contains(kWriteProtected);
}

// Encodes with no preambles into a buffer of the largest frame size and decodes its own bytes
// back; nullopt means the device stays silent.
std::optional<hart::Frame> Device::answer(const hart::Frame& request) {
    std::array<std::uint8_t, hart::kMaxFrame> wire{};
    const std::size_t n = answer(hart::FrameView::of(request), 0, wire);
    if (n == 0) {
        return std::nullopt;
    }
    return hart::decode(std::span(wire).first(n));
}

// Returns the number of bytes written to out, 0 when the device does not answer.
std::size_t Device::answer(const hart::FrameView& request, int preambles,
                           std::span<std::uint8_t> out) {
    // Command 11 finds a device by its tag, so it may go to every device at once.
    const bool byTag = request.command == kReadUniqueIdByTag && request.address.isBroadcast();
    // Non-request frames and requests for other addresses get no reply; only a broadcast command
    // 11 passes the address test.
    if (request.type != hart::FrameType::Request || !(byTag || addressedBy(request.address))) {
        return 0;
    }
    // Process values are brought up to date before decoding so the command works on current
    // readings.
    update();
    hart::Address to = request.address;
    // The reply goes back to the requester's address without the burst flag.
    to.burst = false;
    hart::FrameWriter reply(out, hart::FrameType::Reply, to, request.command, preambles);
    const auto data = request.data;
    const std::uint8_t command = request.command;
    std::optional<std::uint8_t> index;
    // For the indexed commands the first data byte selects the layout; with no data the index
    // stays empty and the request is refused below.
    if (Definitions::isIndexed(command) && !data.empty()) {
        index = data[0];
    }
    const KnownCommand* known = defs_->known(command, index);
    // Null when the definitions have no layout for this command, or for this index.
    const hart::TransactionLayout* t = known != nullptr ? &known->layout.standard() : nullptr;
    std::uint8_t code = kSuccess;
    Values in{};
    // Two branches answer too few data bytes; they stay apart because the layout is looked at
    // only once it is known to exist.
    if (!defs_->responseCodes.contains(command)) {
        code = kNotImplemented;
    } else if (Definitions::isIndexed(command) && !index) { // NOLINT(bugprone-branch-clone)
        // The same code as a short request below, but checked before the selection.
        code = kTooFewDataBytes;
    } else if (t == nullptr) {
        code = kInvalidSelection;
    } else if (data.size() < known->answer.request.length()) {
        code = kTooFewDataBytes;
    } else {
        try {
            known->answer.request.decode(data, {in.data(), t->request.count},
                                         {command, t->number, "request"}, this);
        } catch (const hart::CodecError&) {
            code = kTooFewDataBytes; // the length was checked: only a layout fault lands here
        }
    }
    if (code == kSuccess) {
        if (command == kReadUniqueIdByTag && in[0].text() != values_.text(ids_->tag)) {
            return 0; // command 11 is answered only by the device with that tag
        }
        // A second update() makes the reply show the command's effect at once, e.g. new range
        // values already reflected in percent and current.
        code = handle(command, *t, in, index);
        update();
    }
    // The code and status are held as variables so the reply layout can encode them as ordinary
    // items.
    values_.setNumber(ids_->responseCode, code);
    values_.setNumber(ids_->deviceStatus, status());
    // After an encoding fault the code is device-specific error, which is no warning, so the next
    // branch writes the bare code and status bytes into the cleared reply.
    if (t != nullptr && isWarning(code)) {
        try {
            known->answer.reply.encodeFrom(values_, reply, {command, t->number, "reply"}, this);
        } catch (const hart::CodecError&) {
            // A value that does not fit its item (a state file can hold one): the device
            // reports its own fault instead of a reply it cannot build.
            reply.clear();
            code = kDeviceSpecificError;
            values_.setNumber(ids_->responseCode, code);
        }
    }
    if (t == nullptr || !isWarning(code)) {
        reply.append(code);
        reply.append(status());
    }
    // A cold start set by command 42 is reported in that command's own reply and cleared after it.
    coldStart_ = false;
    return reply.finish();
}

// Checks in order: writability (only with checkHandling), equality with the held value,
// enumeration membership, then ranges. With ranges {(0,60)} a value of 70 gives kTooHigh; with
// {(0,1),(5,6)} a value of 3 gives kInvalidValueSelection because no single side can be named.
std::uint8_t Device::check(std::uint16_t variable, const hart::Value& v, bool checkHandling,
                           std::uint8_t command) const {
    const VariableInfo& info = defs_->variables[variable];
    if (checkHandling && !info.writable) {
        return kAccessRestricted;
    }
    if (v == values_.get(variable)) {
        return kSuccess; // the value held now, even where a conditional list leaves it out
    }
    if (!info.enumeration.empty() && info.encoding == hart::Encoding::Enumerated &&
        std::find(info.enumeration.begin(), info.enumeration.end(), whole(v.number)) ==
            info.enumeration.end()) {
        // Command 145 reports a bad enumeration value with its own code; the others use invalid
        // selection.
        return command == 145 ? kInvalidValueSelection : kInvalidSelection;
    }
    // Text values and variables without ranges pass any number.
    if (info.ranges.empty() || v.isText) {
        return kSuccess;
    }
    bool inside = false;
    for (const auto& [low, high] : info.ranges) {
        inside = inside || (v.number >= low && v.number <= high);
    }
    if (inside) {
        return kSuccess;
    }
    if (info.ranges.size() > 1) {
        return kInvalidValueSelection;
    }
    return v.number > info.ranges.front().second ? kTooHigh : kTooLow;
}

// Two passes: every item is checked before any is written, so one failing item leaves the whole
// request unapplied. Items with no variable or marked as info are skipped in both passes, but the
// index i keeps in[i] aligned with items[i]. A successful write marks the configuration as changed
// even when the values are unchanged.
std::uint8_t Device::writeItems(const hart::ItemList& request, const Values& in, bool checkHandling,
                                std::uint8_t command) {
    for (std::size_t i = 0; i < request.count; ++i) {
        const hart::Item& item = request.items[i];
        if (item.variable == hart::kNoVariable || item.isInfo) {
            continue;
        }
        if (const auto code = check(item.variable, in[i], checkHandling, command);
            code != kSuccess) {
            return code;
        }
    }
    for (std::size_t i = 0; i < request.count; ++i) {
        const hart::Item& item = request.items[i];
        if (item.variable != hart::kNoVariable && !item.isInfo) {
            values_.set(item.variable, in[i]);
        }
    }
    configChanged_ = true;
    return kSuccess;
}

// Sets a range point to the biased pressure: the upper point for command 36, the lower for 37. The
// values are stored as float.
std::uint8_t Device::setRangePoint(bool upper) {
    const double pv = values_.number(ids_->biased);
    const double lsl = values_.number(ids_->lsl);
    const double usl = values_.number(ids_->usl);
    if (pv > usl) {
        return kAppliedProcessTooHigh;
    }
    if (pv < lsl) {
        return kAppliedProcessTooLow;
    }
    double lrv = values_.number(ids_->lrv);
    double urv = values_.number(ids_->urv);
    std::uint8_t code = kSuccess;
    if (upper) {
        urv = pv;
    } else {
        // The span is kept: the upper range value moves with the lower one, up to the limit.
        urv = pv + (urv - lrv);
        lrv = pv;
        if (urv > usl) {
            urv = usl;
            code = kSpanTooSmall;
        }
    }
    // Only the upper case compares with the minimum span; the warning is returned, but the new
    // values are still stored.
    if (upper && std::fabs(urv - lrv) < values_.number(ids_->minSpan)) {
        code = kSpanTooSmall;
    }
    values_.setNumber(ids_->lrv, static_cast<float>(lrv));
    values_.setNumber(ids_->urv, static_cast<float>(urv));
    configChanged_ = true;
    return code;
}

std::uint8_t Device::handle(std::uint8_t command, const hart::TransactionLayout& t, Values& in,
                            std::optional<std::uint8_t> index) {
    // Command 145 at the security-locking index writing the factory unlock code or the permanent
    // lock value passes protection, unless the write_protect variable is 1; in[2] is the third
    // decoded request item.
    const bool unlocking =
        command == 145 && index == kSecurityLockingParameter &&
        values_.number(ids_->writeProtect) != 1 &&
        (in[2].number == dd::kFactoryUnlockCode || in[2].number == dd::kPermanentLock);
    if (writeProtected() && writesRefusedWhenProtected(command) && !unlocking) {
        return kWriteProtected;
    }
    switch (command) {
    case 6:
        // Polling addresses above 15 are refused.
        if (in[0].number > kMaxPolling) {
            return kInvalidSelection;
        }
        return writeItems(t.request, in, false, command);
    case 17:
    case 18:
    case 19:
        return writeItems(t.request, in, false, command);
    // A negative damping is refused; e.g. 75 is replaced with 60 and answered with "set to
    // nearest". The code writeItems returns is not used here.
    case 34: {
        std::uint8_t code = kSuccess;
        if (in[0].number < 0) {
            return kTooLow;
        }
        if (in[0].number > kMaxDamping) {
            in[0] = hart::Value::of(kMaxDamping);
            code = kSetToNearest;
        }
        writeItems(t.request, in, false, command);
        return code;
    }
    case 36:
    case 37:
        return setRangePoint(command == 36);
    // Command 38 clears the flag status() reports as "configuration changed".
    case 38:
        configChanged_ = false;
        return kSuccess;
    case 40: {
        // A fixed current is refused while the device has a nonzero polling address; 0 mA leaves
        // the fixed mode, and otherwise the value must lie in [3.6, 22.5].
        if (values_.number(ids_->pollingAddress) != 0) {
            return kMultidrop;
        }
        const double mA = in[0].number;
        if (mA == 0) {
            fixedCurrent_.reset();
            return kSuccess;
        }
        if (mA > kHighestCurrent) {
            return kTooHigh;
        }
        if (mA < kLowestCurrent) {
            return kTooLow;
        }
        fixedCurrent_ = mA;
        return kSuccess;
    }
    // Command 42 leaves the fixed current, flags a cold start and restarts the peak values.
    case 42:
        fixedCurrent_.reset();
        coldStart_ = true;
        resetPeaks();
        return kSuccess;
    // The bias is set to minus the damped pressure, so the next biased reading is zero whatever
    // bias was held before; damped 0.3 gives bias -0.3.
    case 43: {
        const double p = values_.number(ids_->damped);
        if (p > values_.number(ids_->usl)) {
            return kAppliedProcessTooHigh;
        }
        if (p < values_.number(ids_->lsl)) {
            return kAppliedProcessTooLow;
        }
        values_.setNumber(ids_->bias, static_cast<float>(-p));
        configChanged_ = true;
        return kSuccess;
    }
    // These commands write their request items directly; 59 needs a value in 5..20, 108 a value in
    // 1..3 and 109 a value of 0 or 1.
    case 44:
    case 59:
    case 108:
    case 109: {
        if (command == 59 && in[0].number > kMaxPreambles) {
            return kTooHigh;
        }
        if (command == 59 && in[0].number < kMinPreambles) {
            return kTooLow;
        }
        if (command == 108 && (in[0].number < 1 || in[0].number > 3)) {
            return kInvalidSelection;
        }
        if (command == 109 && in[0].number > 1) {
            return kInvalidSelection;
        }
        return writeItems(t.request, in, false, command);
    }
    // answer() has already refused indexed commands without an index, so *index holds a value;
    // storing it lets the reply layout read the selected entry.
    case 142:
        values_.setNumber(ids_->formatIndex, *index);
        return kSuccess;
    case 144:
        values_.setNumber(ids_->arrayIndex, *index);
        return kSuccess;
    case 145: {
        values_.setNumber(ids_->arrayIndex, *index);
        // The last request item is the parameter's value variable; range values get their own
        // limit check before the writable check of writeItems.
        const std::uint16_t value = t.request.items[t.request.count - 1].variable;
        std::uint8_t code = checkRangeValue(value, in[t.request.count - 1]);
        if (code == kSuccess) {
            code = writeItems(t.request, in, true, command);
        }
        if (code != kSuccess) {
            return code;
        }
        // Edit copies of units take effect in the device's own unit variables.
        if (value == ids_->zeroCorrection) {
            values_.set(ids_->zeroCorrectionValue, values_.get(value)); // the correction it keeps
        } else if (value == ids_->pressureUnitEdit) {
            values_.set(ids_->pressureUnit, values_.get(value));
        } else if (value == ids_->linUnitsEdit) {
            values_.set(ids_->linUnits, values_.get(value));
        } else if (value == ids_->temperatureUnitsEdit) {
            values_.set(ids_->temperatureUnits, values_.get(value));
        } else if (value == ids_->pressureMin || value == ids_->pressureMax ||
                   value == ids_->temperatureMin || value == ids_->temperatureMax) {
            // Writing any of the four peak variables restarts all four from the current readings,
            // so the written number is replaced.
            resetPeaks();
        }
        return kSuccess;
    }
    default:
        return kSuccess; // reads
    }
}

// E.g. with lsl -0.1, usl 4, minimum span 0.04 and lrv 0, an upper value of 0.03 spans 0.03 and
// gives kTooLow; with urv 4 a lower value of 3.98 gives kTooHigh.
std::uint8_t Device::checkRangeValue(std::uint16_t variable, const hart::Value& v) const {
    if (variable != ids_->lrv && variable != ids_->urv) {
        return kSuccess;
    }
    // A range value lies within the sensor's limits, and the upper one at least the minimum
    // span above the lower one.
    if (v.number > values_.number(ids_->usl)) {
        return kTooHigh;
    }
    if (v.number < values_.number(ids_->lsl)) {
        return kTooLow;
    }
    const bool lower = variable == ids_->lrv;
    const double span =
        lower ? values_.number(ids_->urv) - v.number : v.number - values_.number(ids_->lrv);
    if (span < values_.number(ids_->minSpan)) {
        return lower ? kTooHigh : kTooLow;
    }
    return kSuccess;
}

// Both extremes start at the current reading, so the min/max steps in update() only widen them
// from there.
void Device::resetPeaks() {
    values_.set(ids_->pressureMin, values_.get(ids_->sensorPressure));
    values_.set(ids_->pressureMax, values_.get(ids_->sensorPressure));
    values_.set(ids_->temperatureMin, values_.get(ids_->temperature));
    values_.set(ids_->temperatureMax, values_.get(ids_->temperature));
}

// Recomputes all derived values from the clock; dt is zero on the first call and never negative.
void Device::update() {
    const double now = clock();
    const double dt = started_ ? std::max(0.0, now - lastTime_) : 0.0;
    const bool first = !started_;
    lastTime_ = now;
    started_ = true;

    double p = process.pressure;
    // The phase counts periods: with period 10 and now 25 it is 2.5, so a ramp adds half the
    // amplitude and a sine adds sin(5π), about 0.
    const double phase = process.period > 0 ? now / process.period : 0.0;
    if (process.shape == Process::Shape::Ramp) {
        p += process.amplitude * (phase - std::floor(phase));
    } else if (process.shape == Process::Shape::Sine) {
        p += process.amplitude * std::sin(2 * std::numbers::pi * phase);
    }
    const auto num = [&](std::uint16_t id) { return values_.number(id); };
    const auto put = [&](std::uint16_t id, double v) {
        values_.setNumber(id, static_cast<float>(v));
    };
    put(ids_->sensorPressure, p);
    const double tau = num(ids_->damping);
    double damped = num(ids_->damped);
    // A first-order lag: with tau 2 and dt 2 the reading moves 1 - e^-1 ≈ 0.632 of the way, so
    // from 0 toward 1 it reaches 0.632; the first call or a damping of zero or less jumps straight
    // to p.
    damped = first || tau <= 0 ? p : damped + (p - damped) * (1 - std::exp(-dt / tau));
    put(ids_->damped, damped);
    const double biased = damped + num(ids_->bias);
    put(ids_->biased, biased);
    const double span = num(ids_->urv) - num(ids_->lrv);
    // E.g. lrv 0, urv 4 and biased 1 give 25 %; a zero span gives 0 rather than dividing.
    const double percent = span != 0 ? (biased - num(ids_->lrv)) / span * 100 : 0;
    put(ids_->percent, percent);
    const auto mode = whole(num(ids_->linMode));
    using namespace dd::linearisation;
    // Square root mode uses the root of the fraction, with negatives treated as 0: 25 % gives 0.5,
    // so with display 0..100 the PV is 50. Modes outside these three report the biased pressure.
    const double fraction =
        mode == kSquareRoot ? std::sqrt(std::max(0.0, percent / 100)) : percent / 100;
    put(ids_->pv,
        mode == kPressurePercent || mode == kSquareRoot || mode == kLinear
            ? num(ids_->display04) + fraction * (num(ids_->display20) - num(ids_->display04))
            : biased);
    // In the "Pressure %" mode the PV is a percentage whatever unit was chosen for the other
    // modes.
    if (mode == kPressurePercent) {
        values_.set(ids_->linUnits, values_.get(ids_->percentUnit));
    }

    // The limit test uses the undamped sensor pressure.
    const bool outside = p < num(ids_->lsl) || p > num(ids_->usl);
    const bool simulating = num(ids_->switchSim) == 1;
    const double low = num(ids_->lowLimit) == 1 ? kLowSaturationAt4mA : kLowSaturation;
    // In priority order: fixed current, simulation, 4 mA in multidrop, the alarm current outside
    // the sensor limits, then the clamp. 25 % gives 8 mA; 110 % gives 21.6, clamped to 20.5 and
    // flagged as saturated. The "hold" alarm keeps the last output current.
    double mA = 4 + 16 * percent / 100;
    bool saturated = false;
    if (fixedCurrent_) {
        mA = *fixedCurrent_;
    } else if (simulating) {
        mA = num(ids_->simCurrent);
    } else if (num(ids_->pollingAddress) != 0) {
        mA = 4;
    } else if (outside) {
        const auto alarm = whole(num(ids_->alarm));
        mA = alarm == kAlarmMin    ? kLowestCurrent
             : alarm == kAlarmHold ? num(ids_->current)
                                   : num(ids_->maxAlarm);
    } else if (mA < low || mA > kHighSaturation) {
        mA = std::clamp(mA, low, kHighSaturation);
        saturated = true;
    }
    put(ids_->current, mA);

    const auto units = whole(num(ids_->temperatureUnits));
    // The process temperature is converted for Kelvin by adding 273.15 and for Fahrenheit by ×9/5
    // + 32; any other unit uses it unchanged.
    const double t = units == kKelvin       ? process.temperature + 273.15
                     : units == kFahrenheit ? process.temperature * 9 / 5 + 32
                                            : process.temperature;
    put(ids_->temperature, t);
    // On the first call the peaks start from the first readings, so the definition defaults do not
    // linger in them.
    if (first) {
        resetPeaks();
    }
    put(ids_->pressureMin, std::min(num(ids_->pressureMin), p));
    put(ids_->pressureMax, std::max(num(ids_->pressureMax), p));
    put(ids_->temperatureMin, std::min(num(ids_->temperatureMin), t));
    put(ids_->temperatureMax, std::max(num(ids_->temperatureMax), t));

    // Bits 0x01, 0x04 and 0x08 are recomputed on each update and the other bits are kept: 0x08
    // outside the limits, 0x04 simulating, 0x01 saturated.
    auto status2 = static_cast<std::uint8_t>(whole(num(ids_->status2))) & ~0x0DU;
    status2 |= (outside ? 0x08U : 0U) | (simulating ? 0x04U : 0U) | (saturated ? 0x01U : 0U);
    values_.setNumber(ids_->status2, status2);
}

} // namespace sim
