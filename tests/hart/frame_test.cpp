/*
 * Checks the frame codec of hart/frame.h against fixed wire bytes and against itself. Encoding is
 * compared with a known command 0 request. Every frame type and address form is encoded and
 * decoded back with several preamble counts. Malformed input must throw a FrameError whose message
 * names the fault. Further tests check that data stops at the byte count's limit and that
 * frameLength gives no length until a header is complete.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hart/frame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Command 0 to polling address 0 from the primary master: the frame every HART master sends
// first, as commonly printed in modem manuals.
const Bytes kCommand0 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82};

// A default Frame given only short address 0 must encode to kCommand0 with 5 preambles, so its
// defaults are a request for command 0 from the primary master.
TEST(HartFrame, EncodesTheWellKnownCommandZeroRequest) {
    hart::Frame f;
    f.address = hart::Address::shortForm(0);
    EXPECT_EQ(hart::encode(f, 5), kCommand0);
}

TEST(HartFrame, RoundTripsEveryFormAndType) {
    struct Case {
        hart::FrameType type;
        bool isLong;
        bool primary;
        bool burst;
        Bytes data;
    };
    // The cases cover both address forms, both master settings, burst on and off, and data from
    // none up to 255 bytes, the most a one-byte count can state.
    const Case cases[] = {
        {hart::FrameType::Request, false, true,                  false,       {}          },
        {hart::FrameType::Request, true,  false,                 false,       {0x01, 0x02}},
        {hart::FrameType::Reply,   true,  true,                  true,        Bytes(255,    0xA5)},
        {hart::FrameType::Burst,                        false,        true, true, {0x00, 0x40, 0x3F}        },
    };
    for (const auto& c : cases) {
        hart::Frame f;
        f.type = c.type;
        f.address = c.isLong ? hart::Address::longForm({0x26, 0x61, 0x12, 0x34, 0x56})
                             : hart::Address::shortForm(63);
        f.address.primaryMaster = c.primary;
        f.address.burst = c.burst;
        f.command = 144;
        f.append(c.data);
        // With 0 preambles, decode must accept a wire that starts right at the delimiter.
        for (const int preambles : {0, 5, 20}) {
            const auto wire = hart::encode(f, preambles);
            const auto back = hart::decode(wire);
            EXPECT_EQ(back.type, c.type);
            EXPECT_TRUE(back.address.sameDevice(f.address));
            EXPECT_EQ(back.address.primaryMaster, c.primary);
            EXPECT_EQ(back.address.burst, c.burst);
            EXPECT_EQ(back.command, 144);
            EXPECT_EQ(Bytes(back.data().begin(), back.data().end()), c.data);
            // frameLength gets the bytes from the delimiter on, so it must count from the
            // delimiter through the check byte: the whole wire less the preambles.
            EXPECT_EQ(hart::frameLength(std::span(wire).subspan(preambles)),
                      wire.size() - static_cast<std::size_t>(preambles));
        }
    }
}

TEST(HartFrame, RefusesMalformedFramesNamingTheFault) {
    auto withLast = [](std::uint8_t b) {
        Bytes x = kCommand0;
        x.back() = b;
        return x;
    };
    // The second truncated case announces 2 data bytes but has only one before its last byte, so a
    // count that runs past the input counts as truncation.
    struct Case {
        Bytes wire;
        std::string message;
    } const cases[] = {
        {{},                                         "empty frame"                         },
        {{0xFF, 0xFF},                               "only preambles"                      },
        {withLast(0x83),                             "wrong check byte 0x83, expected 0x82"},
        {{0xFF, 0x02, 0x80, 0x00},                   "truncated frame"                     },
        {{0xFF, 0x02, 0x80, 0x00, 0x02, 0x01, 0x81}, "truncated frame"                     },
        {[] {
             Bytes x = kCommand0;
             x.push_back(0);
             return x;
         }(),
         "1 bytes after the check byte"                                                    },
        {{0xFF, 0x03, 0x80, 0x00, 0x00, 0x83},       "unknown delimiter 0x03"              },
        {{0xFF, 0x22, 0x80, 0x00, 0x00, 0xA2},       "unsupported delimiter 0x22"          },
    };
    for (const auto& c : cases) {
        try {
            (void)hart::decode(c.wire);
            ADD_FAILURE() << "accepted " << hart::hex(c.wire);
        } catch (const hart::FrameError& e) {
            // Only a part of the message must match, so words around the named fault may change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << " for " << hart::hex(c.wire);
        }
    }
}

TEST(HartFrame, DataNeverGrowsPastTheByteCount) {
    hart::Frame f;
    f.append(Bytes(250, 0));
    // 250 plus 6 would pass 255, so the whole append is refused and the count stays at 250.
    EXPECT_THROW(f.append(Bytes(6, 0)), hart::FrameError);
    EXPECT_EQ(f.count, 250);
    std::array<std::uint8_t, 8> small{};
    // An 8-byte buffer cannot hold 250 data bytes, so encoding throws instead of writing past it.
    EXPECT_THROW((void)hart::encode(f, 0, small), hart::FrameError);
}

TEST(HartFrame, FrameLengthWaitsForTheHeader) {
    const Bytes longRequest = {0x82, 0xA6, 0x61, 0x12, 0x34, 0x56, 0x03, 0x02};
    // Prefixes of up to 7 bytes end before the byte count, so no length can be known yet.
    for (std::size_t n = 0; n < longRequest.size(); ++n) {
        EXPECT_FALSE(hart::frameLength(std::span(longRequest).first(n)).has_value()) << n;
    }
    // The 8 header bytes, the 2 data bytes the count announces and the check byte.
    EXPECT_EQ(hart::frameLength(longRequest), 8u + 2u + 1u);
    // A delimiter that cannot be read is an error at once, not a wait for more bytes.
    EXPECT_THROW((void)hart::frameLength(Bytes{0x07}), hart::FrameError);
}

} // namespace
