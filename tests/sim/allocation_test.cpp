// The simulated transmitter answers requests without touching the heap: the codec and the
// device work on fixed-size frames and value arrays.
#include <gtest/gtest.h>

#include "tests/sim/counting_allocator.h"
#include "tests/sim/live_fixture.h"

namespace {

TEST(DeviceAllocation, AnsweringRequestsAllocatesNothing) {
    sim::Device device(live::definitions());
    double now = 0;
    device.clock = [&] { return now; };
    const auto frameFor = [&](std::uint8_t command, std::initializer_list<std::uint8_t> data) {
        hart::Frame f;
        f.address = device.longAddress();
        f.command = command;
        for (const auto b : data) {
            f.append(b);
        }
        return f;
    };
    // A read, an indexed read, an indexed write, a refusal and an unknown command.
    const hart::Frame requests[] = {
        frameFor(3, {}),      frameFor(144, {1}), frameFor(145, {114, 39, 0x41, 0x48, 0, 0}),
        frameFor(34, {0x40}), frameFor(201, {}),
    };
    for (const auto& r : requests) {
        ASSERT_TRUE(device.answer(r).has_value()); // warm: nothing is allocated on first use
    }
    const long before = testing_allocations::count();
    for (int i = 0; i < 100; ++i) {
        now += 0.1;
        for (const auto& r : requests) {
            const auto reply = device.answer(r);
            ASSERT_TRUE(reply.has_value());
        }
    }
    EXPECT_EQ(testing_allocations::count() - before, 0);
}

} // namespace
