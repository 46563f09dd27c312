// Upload and download of the device's whole data set against the simulated transmitter.
#include <gtest/gtest.h>

#include <map>

#include "substitute/dataset.h"
#include "tests/sim/live_fixture.h"

namespace {

// The data set as readable text per variable, for comparisons that say what differs.
std::map<std::string, std::string> asText(const substitute::DataSet& data) {
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : data) {
        out[host::toUtf8(name)] = value.holds<std::u16string>()
                                      ? host::toUtf8(value.as<std::u16string>())
                                      : std::to_string(value.number());
    }
    return out;
}

TEST(DataSetLive, UploadChangeDownloadUploadGivesTheSameDataSet) {
    live::Bench bench;
    const substitute::DataSet before = substitute::upload(bench.host);
    ASSERT_GT(before.size(), 40U);
    const auto expected = asText(before);

    bench.device.setNumber("lower_range_value", 0.75);
    bench.device.setNumber("pressure_damping", 4);
    bench.device.setValue("message", hart::Value::ofText("CHANGED ON THE BENCH"));
    bench.device.setNumber("switch_sim", 1);
    ASSERT_NE(asText(substitute::upload(bench.host)), expected);

    const auto report = substitute::download(bench.host, before);
    EXPECT_TRUE(report.aborted.empty()) << host::toUtf8(report.aborted);
    for (const auto& r : report.refusals) {
        ADD_FAILURE() << host::toUtf8(r.variable) << " refused with " << int(r.code);
    }
    const auto after = asText(substitute::upload(bench.host));
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(after.at(name), value) << name;
    }
    EXPECT_EQ(after.size(), expected.size());
    EXPECT_EQ(bench.device.number("security_locking"), 0); // relocked as it was
}

TEST(DataSetLive, DownloadIntoAWriteProtectedDeviceReportsEachRefusal) {
    live::Bench bench;
    const substitute::DataSet data = substitute::upload(bench.host);
    bench.device.setNumber("write_protect", 1);
    bench.device.setNumber("lower_range_value", 0.75);

    const auto report = substitute::download(bench.host, data);
    EXPECT_TRUE(report.written.empty());
    ASSERT_GT(report.refusals.size(), 10U);
    for (const auto& r : report.refusals) {
        EXPECT_EQ(r.code, 7) << host::toUtf8(r.variable);
        EXPECT_EQ(host::toUtf8(r.text).rfind("In write protect mode", 0), 0U);
    }
    EXPECT_EQ(bench.device.number("lower_range_value"), 0.75);
}

TEST(DataSetLive, DataSetOfAnotherSoftwareVersionIsNotDownloaded) {
    live::Bench bench;
    const substitute::DataSet data = substitute::upload(bench.host); // made on version 7.1
    bench.device.setNumber("instr_and_softw_no", 6572);
    bench.device.setNumber("lower_range_value", 0.75);

    const auto report = substitute::download(bench.host, data);
    EXPECT_EQ(host::toUtf8(report.aborted).rfind("Download aborted, the connected device", 0), 0U);
    EXPECT_EQ(bench.device.number("lower_range_value"), 0.75);
}

TEST(DataSetLive, DownloadIntoALockedDeviceStopsBeforeWriting) {
    live::Bench bench;
    const substitute::DataSet data = substitute::upload(bench.host);
    bench.device.setNumber("security_locking", 9999);
    bench.device.setNumber("lower_range_value", 0.75);

    const auto report = substitute::download(bench.host, data);
    EXPECT_EQ(host::toUtf8(report.aborted), "Download aborted, device is in write protect mode.");
    EXPECT_TRUE(report.written.empty());
    EXPECT_EQ(bench.device.number("lower_range_value"), 0.75);
}

} // namespace
