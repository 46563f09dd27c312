// The simulated transmitter on its own: the response codes of its commands, the process
// model, its state file and the gateway that routes by address.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "tests/sim/live_fixture.h"

namespace {

// Builds a request frame to the device's long address; with the default empty data, the frame
// carries the command alone.
hart::Frame request(const sim::Device& device, std::uint8_t command,
                    std::vector<std::uint8_t> data = {}) {
    hart::Frame f;
    f.type = hart::FrameType::Request;
    f.address = device.longAddress();
    f.command = command;
    f.append(data);
    return f;
}

std::vector<std::uint8_t> floatBytes(float v) {
    // Gives the IEEE 754 bits of the float in big-endian order, most significant byte first; for
    // example, 1.0F (0x3F800000) becomes {0x3F, 0x80, 0x00, 0x00}.
    const auto bits = std::bit_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
            static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

// Takes the first vector by value, so it appends to its own copy; join({114, 39}, floatBytes(x))
// gives six bytes: index, unit, then the four float bytes.
std::vector<std::uint8_t> join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One table row: the request, an optional device variable set before it, the response code
// expected in reply byte 0, and the reply's data count.
struct CodeCase {
    const char* what;
    std::uint8_t command;
    std::vector<std::uint8_t> data;
    const char* setVariable; // set on the device first (nullptr: nothing)
    double setValue;
    std::uint8_t expected;
    std::size_t replyBytes; // data bytes of the reply, status included
};

class DeviceCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(DeviceCodes, AnswersWithTheCodeItsCommandDefines) {
    const CodeCase& c = GetParam();
    sim::Device device(live::definitions());
    // Pinning the clock at 0 keeps the process model still, so the reply depends only on the
    // request and the preset variable.
    device.clock = [] { return 0.0; };
    // The variable is set before the request, so a state such as write protection, a security lock
    // or a polling address is already in force when the command arrives.
    if (c.setVariable != nullptr) {
        device.setNumber(c.setVariable, c.setValue);
    }
    const auto reply = device.answer(request(device, c.command, c.data));
    ASSERT_TRUE(reply.has_value());
    // Byte 0 is the response code and byte 1 the device status; a count of 2 means the reply
    // carries only those two bytes.
    EXPECT_EQ(reply->bytes[0], c.expected);
    EXPECT_EQ(reply->count, c.replyBytes);
}

// 145 parameter 114 is simulation_current (3.6 to 22.5 mA), 153 security_locking (0 to 9990
// or 9999), 113 switch_sim (0, 1), 34 the firmware number (read only).
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceCodes,
    ::testing::Values(
        CodeCase{
            "read", 3, {},
              nullptr, 0, 0, 2 + 4 + 1 + 4 + 1 + 4
},
        CodeCase{"unknown command", 200, {}, nullptr, 0, 64, 2},
        CodeCase{"request too short", 34, {0x40, 0}, nullptr, 0, 5, 2},
        CodeCase{"index missing", 144, {}, nullptr, 0, 5, 2},
        CodeCase{"unknown parameter", 144, {3}, nullptr, 0, 2, 2},
        CodeCase{"parameter value", 144, {1}, nullptr, 0, 0, 2 + 1 + 1 + 4},
        CodeCase{"too high", 145, join({114, 39}, floatBytes(23.0F)), nullptr, 0, 3, 2},
        CodeCase{"too low", 145, join({114, 39}, floatBytes(3.0F)), nullptr, 0, 4, 2},
        CodeCase{"between two ranges", 145, {153, 250, 0x27, 0x10}, nullptr, 0, 9, 2},
        CodeCase{"not in the enumeration", 145, {113, 250, 7}, nullptr, 0, 9, 2},
        CodeCase{"read-only parameter", 145, {34, 250, 0x19, 0x9B}, nullptr, 0, 16, 2},
        CodeCase{"write protected", 17, std::vector<std::uint8_t>(24, 0x82), "write_protect", 1, 7,
                 2},
        CodeCase{"locked", 34, floatBytes(1.0F), "security_locking", 9999, 7, 2},
        CodeCase{"unlock code while locked",
                 145,
                 {153, 250, 0x02, 0x32},
                 "security_locking",
                 9999,
                 0,
                 2 + 1 + 1 + 2},
        CodeCase{"nearest damping", 34, floatBytes(100.0F), nullptr, 0, 8, 2 + 4},
        CodeCase{"preambles too many", 59, {21}, nullptr, 0, 3, 2},
        CodeCase{"burst command", 108, {48}, nullptr, 0, 2, 2},
        CodeCase{"fixed current in multidrop", 40, floatBytes(12.0F), "polling_address", 3, 11, 2},
        CodeCase{"zero outside the sensor", 43, {}, "sensor_upper_limit", 0.5, 9, 2},
        CodeCase{"range point below the sensor", 37, {}, "sensor_lower_limit", 2.0, 10, 2},
        // 145 parameters 1 and 2 are the lower and upper range values (sensor -0.1 to 4 MPa,
        // range 0 to 4, minimum span 0.04); 237 is the unit MPa.
        CodeCase{"lower range value above the sensor", 145, join({1, 237}, floatBytes(1000.0F)),
                 nullptr, 0, 3, 2},
        CodeCase{"lower range value below the sensor", 145, join({1, 237}, floatBytes(-1.0F)),
                 nullptr, 0, 4, 2},
        CodeCase{"lower range value over the upper one", 145, join({1, 237}, floatBytes(3.99F)),
                 nullptr, 0, 3, 2},
        CodeCase{"upper range value under the lower one", 145, join({2, 237}, floatBytes(-0.05F)),
                 nullptr, 0, 4, 2},
        CodeCase{"range value within the sensor", 145, join({2, 237}, floatBytes(3.0F)), nullptr, 0,
                 0, 2 + 1 + 1 + 4}));

TEST(Device, AValueThatDoesNotFitItsItemIsTheDevicesOwnFault) {
    sim::Device device(live::definitions());
    // 16777216 is 2^24, one more than three bytes can hold, so encoding the reply to command 16
    // fails on the device's own side.
    device.setNumber("final_assembly_number", 16777216.0); // 3 bytes on the wire
    const auto reply = device.answer(request(device, 16));
    ASSERT_TRUE(reply.has_value());
    // Code 6 comes with no data beyond the response code and status, so nothing of the value that
    // would not fit is sent.
    EXPECT_EQ(reply->bytes[0], 6);
    EXPECT_EQ(reply->count, 2);
}

TEST(Device, ConfigurationChangedBitIsSetByWritesAndClearedByCommand38) {
    sim::Device device(live::definitions());
    // Bit 0x40 of the status byte is the configuration-changed flag; the reply is dereferenced
    // unchecked, so each command used here must get an answer.
    const auto status = [&](std::uint8_t command, std::vector<std::uint8_t> data = {}) {
        return device.answer(request(device, command, std::move(data)))->bytes[1] & 0x40;
    };
    EXPECT_EQ(status(3), 0);
    EXPECT_NE(status(34, floatBytes(2.0F)), 0);
    EXPECT_NE(status(3), 0);
    EXPECT_EQ(status(38), 0);
    EXPECT_EQ(status(3), 0);
}

TEST(Device, ProcessModelFromPressureToLoopCurrent) {
    sim::Device device(live::definitions());
    double now = 0;
    device.clock = [&] { return now; };
    struct Step {
        double pressure;
        double seconds;
        double damping;
        double current;
    };
    // 0..4 MPa is 4..20 mA; outside 3.8..20.5 mA the loop saturates (at 4 mA while
    // current_low_limit is on), outside the sensor (-0.1..4 MPa) it goes to the alarm current
    // (MAX: 22 mA).
    const Step steps[] = {
        {1.0,   0, 0, 8.0 },
        {2.0,   1, 0, 12.0},
        {4.2,   1, 0, 22.0},
        {-0.05, 1, 0, 4.0 },
    };
    // Traced with 0..4 MPa onto 4..20 mA: 1.0 MPa is 25 %, so 4 + 0.25 * 16 = 8 mA; 4.2 MPa is
    // above the sensor, giving the 22 mA alarm; -0.05 MPa computes to 3.8 mA, which the low limit
    // raises to 4.
    for (const auto& s : steps) {
        // The low limit is switched on again in each step, so every row is checked with the 4 mA
        // floor.
        device.setNumber("current_low_limit", 1);
        device.process.pressure = s.pressure;
        device.setNumber("pressure_damping", s.damping);
        // With damping 0, the damped pressure follows the applied one at this update, whatever
        // time has passed.
        now += s.seconds;
        device.update();
        EXPECT_NEAR(device.number("output_current"), s.current, 1e-4) << s.pressure;
    }
    // With the floor off, the same -0.05 MPa now yields its computed 3.8 mA, the bottom of the
    // saturation band.
    device.setNumber("current_low_limit", 0);
    device.update();
    EXPECT_NEAR(device.number("output_current"), 3.8, 1e-4);
    // A step from -0.05 to 4 through damping of 2 s goes 1 - e^-1 of the way in 2 s.
    device.setNumber("pressure_damping", 2);
    device.process.pressure = 4.0;
    now += 2;
    device.update();
    // Damping of 2 s over 2 s elapsed is one time constant: the damped value starts at -0.05 and
    // covers 1 - e^-1 of the 4.05 MPa step.
    EXPECT_NEAR(device.number("damped_pressure"), -0.05 + 4.05 * (1 - std::exp(-1.0)), 1e-4);
    // The peak holds have kept the extremes of every update so far: 4.2 from the third step and
    // -0.05 from the fourth.
    EXPECT_FLOAT_EQ(static_cast<float>(device.number("sensor_pressure_max")), 4.2F);
    EXPECT_FLOAT_EQ(static_cast<float>(device.number("sensor_pressure_min")), -0.05F);

    // Fixed current mode through command 40, and out of it with 0.
    auto reply = device.answer(request(device, 40, floatBytes(17.0F)));
    EXPECT_EQ(reply->bytes[0], 0);
    // Status bit 0x08 marks fixed current mode; the output current then follows the commanded 17
    // mA, not the pressure.
    EXPECT_NE(reply->bytes[1] & 0x08, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(device.number("output_current")), 17.0F);
    // A command 40 request for 0 mA leaves fixed current mode, and the status bit clears.
    reply = device.answer(request(device, 40, floatBytes(0.0F)));
    EXPECT_EQ(reply->bytes[1] & 0x08, 0);
}

TEST(Device, RampAndSineFollowTheClock) {
    sim::Device device(live::definitions());
    double now = 2.5;
    device.clock = [&] { return now; };
    // At 2.5 s of a 10 s period, a quarter of the way through: the ramp gives 1 + 2 * 0.25 = 1.5,
    // and the sine gives 1 + 2 * sin(pi/2) = 3.
    device.process = {
        .shape = sim::Process::Shape::Ramp, .pressure = 1, .amplitude = 2, .period = 10};
    device.update();
    EXPECT_NEAR(device.number("sensor_pressure"), 1.5, 1e-6);
    device.process.shape = sim::Process::Shape::Sine;
    device.update();
    EXPECT_NEAR(device.number("sensor_pressure"), 3.0, 1e-6); // a quarter period: the peak
}

TEST(Device, StateSavedAndLoaded) {
    sim::Device device(live::definitions());
    device.setNumber("lower_range_value", 0.25);
    device.setValue("tag", hart::Value::ofText("SAVED"));
    device.process.shape = sim::Process::Shape::Sine;
    // The saved state includes both device variables and the process shape, so one string restores
    // both kinds of state.
    const std::string state = device.save();

    sim::Device other(live::definitions());
    other.load(state);
    EXPECT_EQ(other.number("lower_range_value"), 0.25);
    EXPECT_EQ(other.value("tag").text(), "SAVED");
    EXPECT_EQ(other.process.shape, sim::Process::Shape::Sine);
    // A bad file changes nothing.
    for (const char* bad : {"{", R"({"variables":{"no_such":1}})",
                            R"({"variables":{},"process":{"shape":"square"}})"}) {
        EXPECT_THROW(other.load(bad), std::runtime_error) << bad;
        EXPECT_EQ(other.number("lower_range_value"), 0.25);
    }
}

TEST(Device, GatewayRoutesByLongAddressAndStaysSilentForOthers) {
    sim::Gateway gateway;
    for (std::uint32_t id = 1; id <= 3; ++id) {
        // Each device gets its own id, and through it its own long address, so the gateway can
        // route every request to exactly one device.
        auto& d = gateway.add(std::make_unique<sim::Device>(live::definitions(), id));
        d.setValue("tag", hart::Value::ofText("DEV" + std::to_string(id)));
    }
    sim::LocalChannel channel(gateway.responder());
    substitute::Host host;
    host.load();
    // device(1) is the second device added, id 2, which is why the tag read back is DEV2.
    auto& link = host.attach(channel, gateway.device(1).longAddress());
    link.read(u"tag");
    EXPECT_EQ(host.value(u"tag").as<std::u16string>(), u"DEV2");
    // No device holds this address, so the gateway stays silent and the link reports the missing
    // answer as a LinkError.
    link.setDevice(hart::Address::longForm({0x11, 0x07, 0, 0, 9}));
    EXPECT_THROW(link.read(u"tag"), hartlink::LinkError);
}

TEST(Device, Command11AtTheBroadcastAddressIsAnsweredByTheDeviceWithThatTag) {
    sim::Gateway gateway;
    for (std::uint32_t id = 1; id <= 3; ++id) {
        auto& d = gateway.add(std::make_unique<sim::Device>(live::definitions(), id));
        d.setValue("tag", hart::Value::ofText("DEV" + std::to_string(id)));
    }
    sim::LocalChannel channel(gateway.responder());
    substitute::Host host;
    host.load();
    // The link is attached at the address the test name calls the broadcast address, instead of at
    // any one device's address.
    auto& link = host.attach(channel, hart::Address::longForm({0, 0, 0, 0, 0}));
    host.setValue(u"tag", std::u16string(u"DEV2"));
    // Command 11 carries the tag the host sets, and only the device holding that tag answers; its
    // reply gives the host device_id 2.
    EXPECT_EQ(link.send(11).responseCode, 0);
    EXPECT_EQ(host.value(u"device_id").number(), 2);
    // A tag nobody holds: every device stays silent.
    host.setValue(u"tag", std::u16string(u"NOBODY"));
    EXPECT_THROW(link.send(11), hartlink::LinkError);
    // Any other command at the broadcast address is for nobody.
    EXPECT_THROW(link.send(13), hartlink::LinkError);
}

TEST(Device, ZeroCorrectionIsKeptAsTheCorrectionValue) {
    sim::Device device(live::definitions());
    device.clock = [] { return 0.0; };
    // Writes parameter 149 as 0.25 MPa (unit 237); reading parameter 150 afterwards must show the
    // device kept that value as zero_correction_value.
    ASSERT_EQ(device.answer(request(device, 145, join({149, 237}, floatBytes(0.25F))))->bytes[0],
              0);
    const auto reply = device.answer(request(device, 144, {150}));
    ASSERT_TRUE(reply.has_value());
    ASSERT_EQ(reply->bytes[0], 0);
    EXPECT_FLOAT_EQ(device.value("zero_correction_value").number, 0.25F);
}

TEST(Device, InPressurePercentModeThePvIsInPercent) {
    sim::Device device(live::definitions());
    device.clock = [] { return 0.0; };
    // The factory linearisation mode is 243, the pressure percent mode.
    ASSERT_EQ(device.number("linearisation_mode"), 243); // the factory mode
    const auto reply = device.answer(request(device, 1));
    ASSERT_TRUE(reply.has_value());
    // In command 1's reply, byte 2 is the PV unit code, after the response code and status; in
    // this mode it must be 57.
    EXPECT_EQ(reply->bytes[2], 57); // "%", not 253 "Special"
}

} // namespace
