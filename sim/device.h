// The simulated Tessaro transmitter: the device's variables, a process model from applied
// pressure to loop current, and the answers to its 29 commands, framed and read by the same
// codec the host uses. Answering a request allocates nothing.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hart/codec.h"
#include "sim/definitions.h"

namespace sim {

// Response codes as the device uses them.
enum Response : std::uint8_t {
    kSuccess = 0,
    kInvalidSelection = 2,
    kTooHigh = 3,
    kTooLow = 4,
    kTooFewDataBytes = 5,
    kDeviceSpecificError = 6,
    kWriteProtected = 7,
    kSetToNearest = 8,          // commands 34 and 145
    kAppliedProcessTooHigh = 9, // commands 36, 37, 43
    kInvalidValueSelection = 9, // command 145
    kAppliedProcessTooLow = 10,
    kMultidrop = 11,
    kSpanTooSmall = 14, // command 36; 37: the upper range value was pushed
    kAccessRestricted = 16,
    kNotImplemented = 64,
};

// Bits of the field device status byte.
enum DeviceStatus : std::uint8_t {
    kPvOutOfLimits = 0x01,
    kLoopCurrentSaturated = 0x04,
    kLoopCurrentFixed = 0x08,
    kMoreStatus = 0x10,
    kColdStart = 0x20,
    kConfigurationChanged = 0x40,
};

// The pressure applied to the sensor, in the device's pressure unit.
struct Process {
    enum class Shape { Constant, Ramp, Sine };
    Shape shape = Shape::Constant;
    double pressure = 1.0;     // constant value, ramp start, sine middle
    double amplitude = 0.0;    // ramp: rise per period; sine: peak deviation
    double period = 10.0;      // seconds
    double temperature = 20.0; // degrees Celsius
};

class Device final : public hart::ValueStore {
  public:
    // `deviceId` is the low three bytes of the long address.
    explicit Device(std::shared_ptr<const Definitions> definitions,
                    std::uint32_t deviceId = 0x0A1B2C, std::uint8_t pollingAddress = 0);
    ~Device() override;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Writes the answer to one request frame after `preambles` preambles straight into `out`
    // (room for preambles + hart::kMaxFrame bytes) and returns its bytes, or 0 when the request
    // is not for this device. This is how the transports ask.
    std::size_t answer(const hart::FrameView& request, int preambles, std::span<std::uint8_t> out);
    // The same as a frame, or nothing when it is not for this device.
    std::optional<hart::Frame> answer(const hart::Frame& request);
    [[nodiscard]] bool addressedBy(const hart::Address& address) const;
    [[nodiscard]] hart::Address longAddress() const;

    // Values by name, for tests, tools and state files.
    [[nodiscard]] hart::Value value(std::string_view name) const;
    [[nodiscard]] double number(std::string_view name) const { return value(name).number; }
    void setValue(std::string_view name, const hart::Value& v);
    void setNumber(std::string_view name, double n) { setValue(name, hart::Value::of(n)); }

    Process process;
    // The clock the process model runs on (seconds); tests step it by hand.
    std::function<double()> clock;
    // Brings the process model to the clock's time (done before every answer).
    void update();

    [[nodiscard]] bool configurationChanged() const { return configChanged_; }
    [[nodiscard]] std::optional<double> fixedCurrent() const { return fixedCurrent_; }
    [[nodiscard]] std::uint8_t status() const;

    // The whole state as JSON text, and back; load throws std::runtime_error for a file that
    // is not such a state (nothing changes then).
    [[nodiscard]] std::string save() const;
    void load(std::string_view json);

    // Every value by variable number, as a compiled plan reads them.
    [[nodiscard]] const hart::VariableValues& values() const { return values_; }

    // hart::ValueStore
    [[nodiscard]] hart::Value get(std::uint16_t variable) const override;
    void set(std::uint16_t variable, const hart::Value& value) override;
    [[nodiscard]] std::string name(std::uint16_t variable) const override;

    [[nodiscard]] const Definitions& definitions() const { return *defs_; }

  private:
    struct Ids;
    using Values = std::array<hart::Value, hart::kMaxItems>;

    std::uint8_t handle(std::uint8_t command, const hart::TransactionLayout& t, Values& in,
                        std::optional<std::uint8_t> index);
    std::uint8_t writeItems(const hart::ItemList& request, const Values& in, bool checkHandling,
                            std::uint8_t command);
    std::uint8_t check(std::uint16_t variable, const hart::Value& v, bool checkHandling,
                       std::uint8_t command) const;
    std::uint8_t setRangePoint(bool upper);
    [[nodiscard]] std::uint8_t checkRangeValue(std::uint16_t variable, const hart::Value& v) const;
    [[nodiscard]] bool writeProtected() const;
    [[nodiscard]] bool writesRefusedWhenProtected(std::uint8_t command) const;
    void resetPeaks();

    std::shared_ptr<const Definitions> defs_;
    hart::VariableValues values_;
    const Ids* ids_;
    std::unique_ptr<Ids> ownIds_;
    bool configChanged_ = false;
    bool coldStart_ = true;
    std::optional<double> fixedCurrent_;
    double lastTime_ = 0;
    bool started_ = false;
};

} // namespace sim
