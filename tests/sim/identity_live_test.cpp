// The device's identity against the description: the simulated Tessaro is the device the
// description is made for, and a device of another type gets only the commands every HART
// device knows.
#include <gtest/gtest.h>

#include <map>

#include "tests/sim/live_fixture.h"

namespace {

// Passes every frame on and counts them by command.
class CountingRelay final : public hartlink::Channel {
  public:
    explicit CountingRelay(hartlink::Channel& device) : device_(device) {}
    hart::Frame transact(const hart::Frame& request) override {
        ++sent[request.command];
        return device_.transact(request);
    }
    std::map<int, int> sent;

  private:
    hartlink::Channel& device_;
};

TEST(IdentityLive, TheSimulatedTessaroIsTheDeviceTheDescriptionIsMadeFor) {
    live::Bench bench;
    const auto& id = bench.link().identity();
    EXPECT_TRUE(id.sameType(substitute::describedDevice())) << substitute::describe(id);
    EXPECT_EQ(id.deviceRevision, 7);
    EXPECT_EQ(id.deviceId, 0x0A1B2CU);
}

TEST(IdentityLive, ADeviceOfAnotherTypeGetsOnlyUniversalAndCommonPracticeCommands) {
    live::Bench bench;
    bench.device.setNumber("device_type", 9);
    CountingRelay relay(bench.channel);
    auto& link = bench.host.attach(relay, hart::Address::shortForm(0));
    ASSERT_EQ(link.identify(0).responseCode, 0);

    EXPECT_EQ(link.read(u"tag").responseCode, 0); // command 13
    EXPECT_EQ(link.read(u"pressure_damping").responseCode, 0);
    try {
        link.read(u"lower_range_value"); // command 144
        ADD_FAILURE() << "command 144 was sent";
    } catch (const substitute::ForeignDevice& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("command 144"), std::string::npos) << message;
        EXPECT_NE(message.find("device type 9"), std::string::npos) << message;
        EXPECT_NE(message.find("manufacturer id 17, device type 7, device revision 7"),
                  std::string::npos)
            << message;
    }
    EXPECT_EQ(relay.sent[144], 0);

    link.forceDeviceSpecific = true; // the user's own decision
    EXPECT_EQ(link.read(u"lower_range_value").responseCode, 0);
    EXPECT_EQ(relay.sent[144], 1);
}

TEST(IdentityLive, ADeviceNamedByItsLongAddressIsAskedWhoItIsFirst) {
    live::Bench bench;
    CountingRelay relay(bench.channel);
    auto& link = bench.host.attach(relay, bench.device.longAddress());
    EXPECT_EQ(link.read(u"lower_range_value").responseCode, 0);
    EXPECT_EQ(relay.sent[0], 1);
    EXPECT_EQ(relay.sent[144], 1);
    link.read(u"upper_range_value");
    EXPECT_EQ(relay.sent[0], 1); // once is enough
}

} // namespace
