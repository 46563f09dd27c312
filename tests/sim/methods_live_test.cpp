// Every method family run by the component against the simulated transmitter, with its effect
// on the device checked.
#include <gtest/gtest.h>

#include <functional>

#include "tests/sim/live_fixture.h"

namespace {

struct MethodCase {
    const char* method;
    double appliedPressure;
    std::vector<double> answers;
    int abortAt; // 0: the method ends by itself
    const char* deviceVariable;
    double expected;
};

class MethodsLive : public ::testing::TestWithParam<MethodCase> {};

TEST_P(MethodsLive, ChangesTheDevice) {
    const MethodCase& c = GetParam();
    live::Bench bench;
    bench.device.process.pressure = c.appliedPressure;
    bench.host.script().answers.assign(c.answers.begin(), c.answers.end());
    bench.host.script().abortAtCheckedService = c.abortAt;
    bench.host.runMethod(host::fromUtf8(c.method));
    EXPECT_FLOAT_EQ(static_cast<float>(bench.device.number(c.deviceVariable)),
                    static_cast<float>(c.expected));
    // Every send went to the device and was answered without a refusal.
    ASSERT_FALSE(bench.host.methodLog().sends.empty());
    for (const auto& send : bench.host.methodLog().sends) {
        EXPECT_TRUE(send.code == 0 || send.code == 14) << send.command << ": " << int(send.code);
    }
}

// Checked services of the range-point loop: two VariableIds, the read, the choice, the command,
// the read-backs; the abort comes at the read of the second pass.
INSTANTIATE_TEST_SUITE_P(
    Families, MethodsLive,
    ::testing::Values(
        MethodCase{"automatic_4mA", 1.0, {0}, 8, "lower_range_value", 1.0},
        // The span is kept and the upper range value stops at the sensor limit (code 14).
        MethodCase{"automatic_4mA", 1.0, {0}, 8, "upper_range_value", 4.0},
        MethodCase{"automatic_20mA", 3.0, {0}, 8, "upper_range_value", 3.0},
        MethodCase{"automatic_bias", 0.5, {0}, 9, "bias_pressure", -0.5},
        MethodCase{"automatic_bias", 0.5, {0}, 9, "bias_damped_pressure", 0.0},
        MethodCase{"automatic_zero_correction", 1.0, {0.25}, 0, "zero_correction", 0.25},
        MethodCase{"automatic_low_sensor_cal", 1.0, {0.125}, 0, "low_sensor_cal", 0.125},
        MethodCase{"automatic_high_sensor_cal", 1.0, {3.5}, 0, "high_sensor_cal", 3.5},
        MethodCase{"post_edit_37", 1.0, {}, 0, "xy_table_index", 21},
        MethodCase{"method_actualize_default_values", 1.0, {}, 0, "default_values", 0}));

// The person in front of the host: enters a current, then looks at the loop and aborts.
class CurrentSetter final : public substitute::Operator {
  public:
    explicit CurrentSetter(sim::Device& device) : device_(device) {}
    bool acknowledge(const std::u16string&) override { return true; }
    bool select(const std::u16string&, const std::vector<std::u16string>&,
                std::int32_t& choice) override {
        choice = 0;
        return true;
    }
    bool enterValue(const std::u16string&, double& value) override {
        if (++prompts_ == 1) {
            value = 12.5;
            return true;
        }
        device_.update();
        loopWhileSimulating = device_.number("output_current");
        return false;
    }
    void delay(std::int32_t, const std::u16string&) override {}
    void responseStatus(std::int16_t, std::uint8_t, const std::u16string&) override {}
    void sent(std::int16_t, std::optional<std::int16_t>, std::uint8_t) override {}
    double loopWhileSimulating = 0;

  private:
    sim::Device& device_;
    int prompts_ = 0;
};

TEST(SimulationLive, SimCurrentSetsTheLoopAndItsAbortTakesItBack) {
    live::Bench bench;
    bench.device.process.pressure = 1.0; // 25 % of 0..4: 8 mA
    CurrentSetter person(bench.device);
    bench.host.script().person = &person;
    bench.host.runMethod(u"sim_current");
    EXPECT_FLOAT_EQ(static_cast<float>(person.loopWhileSimulating), 12.5F);
    EXPECT_EQ(bench.device.number("switch_sim"), 0);
    bench.device.update();
    EXPECT_FLOAT_EQ(static_cast<float>(bench.device.number("output_current")), 8.0F);
}

TEST(SimulationLive, PeakHoldReadoutShowsTheDeviceValueAndItsAbortResetsIt) {
    live::Bench bench;
    bench.device.process.pressure = 3.0;
    bench.device.update();
    bench.device.process.pressure = 1.0;
    bench.host.script().answers = {0};             // "Yes" to the reset question
    bench.host.script().abortAtCheckedService = 4; // at the first delay
    bench.host.runMethod(u"sensor_pres_max_meth");
    // The readout showed the device's peak; the reset wrote it back and the device restarted
    // its peak hold from the pressure applied now, which the reply brought into the cache.
    ASSERT_FALSE(bench.host.methodLog().prompts.empty());
    EXPECT_NE(host::toUtf8(bench.host.methodLog().prompts.front()).find(">3.0000"),
              std::string::npos);
    EXPECT_FLOAT_EQ(static_cast<float>(bench.device.number("sensor_pressure_max")), 1.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(bench.host.value(u"sensor_pressure_max").number()), 1.0F);
}

TEST(HooksLive, DownloadHooksUnlockAndRelockTheDevice) {
    live::Bench bench;
    bench.device.setNumber("security_locking", 9999);
    bench.host.runMethod(u"__QMX__init_download");
    EXPECT_EQ(bench.host.value(u"__QMX__abort_process").number(), 1); // write protected

    bench.host.setValue(u"instr_and_softw_no_ENUM", std::int32_t{6571});
    bench.host.runMethod(u"__QMX__pre_download");
    EXPECT_EQ(bench.host.value(u"__QMX__abort_process").number(), 0);
    EXPECT_EQ(bench.device.number("security_locking"), 562); // the unlock code
    EXPECT_EQ(bench.host.value(u"security_locking_BACKUP").number(), 9999);

    bench.host.runMethod(u"__QMX__post_download");
    EXPECT_EQ(bench.device.number("security_locking"), 9999);
}

TEST(HooksLive, PreDownloadStopsForAnotherSoftwareVersion) {
    live::Bench bench;
    bench.device.setNumber("instr_and_softw_no", 6572);
    bench.host.setValue(u"instr_and_softw_no_ENUM", std::int32_t{6571});
    bench.host.runMethod(u"__QMX__pre_download");
    EXPECT_EQ(bench.host.value(u"__QMX__abort_process").number(), 2);
    EXPECT_EQ(bench.device.number("security_locking"), 0); // not unlocked
}

TEST(HooksLive, ResetConfigurationChangedFlagClearsTheDeviceBit) {
    live::Bench bench;
    bench.host.setValue(u"message", u"CHANGED");
    EXPECT_EQ(bench.link().write(u"message").responseCode, 0);
    EXPECT_TRUE(bench.device.configurationChanged());
    bench.host.runMethod(u"__QMX__ResetCCFMethod");
    EXPECT_FALSE(bench.device.configurationChanged());
    EXPECT_EQ(bench.host.value(u"device_status").number(), 0);
}

} // namespace
