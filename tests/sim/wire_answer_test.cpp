// The device's answer written straight into wire bytes, as the transports ask for it, against
// the same answer as a frame; and responders of either kind asked either way.
#include <gtest/gtest.h>

#include <vector>

#include "tests/sim/live_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

hart::Frame frameTo(const hart::Address& to, std::uint8_t command, const Bytes& data) {
    hart::Frame f;
    f.address = to;
    f.command = command;
    f.append(data);
    return f;
}

Bytes encoded(const hart::Frame& frame, int preambles) {
    return hart::encode(frame, preambles);
}

// Two devices with the same settings and clock see the same requests, one asked with frames
// and one in bytes: every answer (or silence) must be the same frame on the wire.
TEST(WireAnswer, BytesWrittenInPlaceAreTheFramesAnswer) {
    sim::Device byFrame(live::definitions());
    sim::Device byWire(live::definitions());
    byFrame.clock = [] { return 0.0; };
    byWire.clock = [] { return 0.0; };
    const hart::Address to = byFrame.longAddress();
    // A value command 16's reply cannot carry (3 bytes on the wire).
    byFrame.setNumber("final_assembly_number", 16777216.0);
    byWire.setNumber("final_assembly_number", 16777216.0);
    struct Case {
        const char* what;
        hart::Frame request;
    };
    const Case cases[] = {
        {"a read",                      frameTo(to,                          3,                        {})                                     },
        {"an indexed read",             frameTo(to,                          144,                      {1})                                    },
        {"an indexed write",            frameTo(to,                          145,                      {114, 39, 0x41, 0x48, 0, 0})            },
        {"a refusal",                   frameTo(to,                          34,                       {0x40})                                 },
        {"too few data bytes",          frameTo(to,                          145,                      {114})                                  },
        {"an unknown command",          frameTo(to,                          201,                      {})                                     },
        {"the device's own fault",      frameTo(to,                          16,                       {})                                     },
        {"command 11 with another tag", frameTo(hart::Address::shortForm(0), 11,                       Bytes(6,                                  0x00))},
        {"another device",                             frameTo(hart::Address::shortForm(3),                                                 0,          {})},
        {"the identity by polling",                             frameTo(hart::Address::shortForm(0),                                        0, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int preambles : {0, 5}) {
            const auto frame = byFrame.answer(c.request);
            Bytes wire(static_cast<std::size_t>(preambles) + hart::kMaxFrame, 0xEE);
            const Bytes request = encoded(c.request, preambles);
            const std::size_t n = byWire.answer(hart::parse(request), preambles, wire);
            ASSERT_EQ(n != 0, frame.has_value());
            if (frame) {
                wire.resize(n);
                EXPECT_EQ(wire, encoded(*frame, preambles));
            }
        }
    }
}

// A responder of frames asked for bytes writes its frame's bytes; one writing bytes asked with
// a frame gives that frame; silence stays silence either way.
TEST(WireAnswer, RespondersOfEitherKindAnswerEitherWay) {
    const hart::Address device = hart::Address::shortForm(2);
    const hart::Frame reply = [&] {
        hart::Frame r = frameTo(device, 1, {0, 0, 0x27, 0x41, 0x48, 0, 0});
        r.type = hart::FrameType::Reply;
        return r;
    }();
    const hartlink::Responder frames = [&](const hart::Frame& request) {
        return request.address.sameDevice(device) ? std::optional(reply) : std::nullopt;
    };
    const hartlink::Responder wire = hartlink::Responder::wire(
        [&](const hart::FrameView& request, int preambles, std::span<std::uint8_t> out) {
            return request.address.sameDevice(device) ? hart::encode(reply, preambles, out)
                                                      : std::size_t{0};
        });
    for (const auto& responder : {frames, wire, frames.synchronized(), wire.synchronized()}) {
        const hart::Frame asked = frameTo(device, 1, {});
        const auto answer = responder(asked);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(encoded(*answer, 0), encoded(reply, 0));
        Bytes out(5 + hart::kMaxFrame);
        out.resize(responder(hart::FrameView::of(asked), 5, out));
        EXPECT_EQ(out, encoded(reply, 5));

        const hart::Frame elsewhere = frameTo(hart::Address::shortForm(4), 1, {});
        EXPECT_FALSE(responder(elsewhere).has_value());
        EXPECT_EQ(responder(hart::FrameView::of(elsewhere), 5, out), 0U);
    }
}

} // namespace
