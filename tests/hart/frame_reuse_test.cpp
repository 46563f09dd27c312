// Decoding into a frame kept from one transaction to the next: each frame read leaves exactly
// what a fresh decode gives, and a frame that cannot be read leaves the kept one as it was.
#include <gtest/gtest.h>

#include <vector>

#include "hart/frame.h"

namespace {

using WireBytes = std::vector<std::uint8_t>;

WireBytes wireOf(hart::FrameType type, const hart::Address& address, std::uint8_t command,
                 const WireBytes& data) {
    hart::Frame f;
    f.type = type;
    f.address = address;
    f.command = command;
    f.append(data);
    return hart::encode(f, 5);
}

bool sameFields(const hart::Frame& a, const hart::Frame& b) {
    return a.type == b.type && a.address.isLong == b.address.isLong &&
           a.address.polling == b.address.polling && a.address.unique == b.address.unique &&
           a.address.primaryMaster == b.address.primaryMaster &&
           a.address.burst == b.address.burst && a.command == b.command &&
           std::ranges::equal(a.data(), b.data());
}

TEST(HartFrameReuse, EachFrameReadIntoAKeptFrameIsWhatAFreshDecodeGives) {
    auto burstShort = hart::Address::shortForm(9);
    burstShort.burst = true;
    burstShort.primaryMaster = false;
    // A long reply with data, then shorter frames: nothing of an earlier one may remain.
    const WireBytes frames[] = {
        wireOf(hart::FrameType::Reply, hart::Address::longForm({0x26, 0x61, 1, 2, 3}), 3,
               WireBytes(26, 0xA5)),
        wireOf(hart::FrameType::Burst, burstShort, 1, {0x00, 0x40}),
        wireOf(hart::FrameType::Request, hart::Address::shortForm(0), 0, {}),
    };
    hart::Frame kept;
    for (const auto& wire : frames) {
        hart::decode(wire, kept);
        EXPECT_TRUE(sameFields(kept, hart::decode(wire)));
    }
    const hart::Frame before = kept;
    WireBytes bad = frames[0];
    bad.back() ^= 0x01; // wrong check byte
    EXPECT_THROW(hart::decode(bad, kept), hart::FrameError);
    EXPECT_TRUE(sameFields(kept, before));
}

} // namespace
