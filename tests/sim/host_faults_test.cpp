// The host's side of the link when the answer is wrong: a clear error naming what was wrong,
// and the cache left as it was.
#include <gtest/gtest.h>

#include <functional>

#include "tests/sim/live_fixture.h"

namespace {

struct FaultCase {
    const char* what;
    // Spoils the device's reply (nullopt: the device stays silent).
    std::function<std::optional<hart::Frame>(hart::Frame)> spoil;
    const char* message;
};

class HostFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(HostFaults, NameTheFaultAndKeepTheCache) {
    const FaultCase& c = GetParam();
    live::Bench bench;
    sim::LocalChannel spoiled([&](const hart::Frame& request) -> std::optional<hart::Frame> {
        auto reply = bench.device.answer(request);
        return reply ? c.spoil(*reply) : std::nullopt;
    });
    auto& link = bench.host.attach(spoiled, bench.device.longAddress());
    bench.host.setValue(u"measured_parameter", 7.5F);
    const auto before = bench.host.values();
    try {
        link.send(3);
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(bench.host.values(), before);

    // A method whose command fails ends with the host call's failure, not a crash.
    bench.host.script().abortAtCheckedService = 0;
    EXPECT_THROW(bench.host.runMethod(u"__QMX__ResetCCFMethod"), host::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostFaults,
    ::testing::Values(FaultCase{"short reply",
                                [](hart::Frame f) {
                                    f.count = f.count > 9 ? 9 : 1; // cut inside the PV of command 3
                                    return f;
                                },
                                "command 3, transaction 0, reply, item 5 `measured_parameter`"},
                      FaultCase{"only a response code",
                                [](hart::Frame f) {
                                    f.count = 1;
                                    return f;
                                },
                                "the response code and device status need 2"},
                      FaultCase{"reply to another command",
                                [](hart::Frame f) {
                                    f.command = 1;
                                    return f;
                                },
                                "is no reply to it"},
                      FaultCase{"reply from another device",
                                [](hart::Frame f) {
                                    f.address.unique[4] ^= 1;
                                    return f;
                                },
                                "is no reply to it"},
                      FaultCase{"silent device",
                                [](hart::Frame) { return std::optional<hart::Frame>(); },
                                "no device answers"}));

} // namespace
