/*
 * Exercises the serial side of the link. The first test checks how the frame assembler finds
 * frames in a byte stream that also carries noise. The next checks a serial channel against a
 * pseudo-terminal whose replies the test scripts. The last two cover refusals at connect time and
 * a round trip between serveSerial and a channel over a socat terminal pair. The scripted tests
 * need no external tool, but the round-trip test needs socat on the path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "fake_serial.h"
#include "link/connect.h"
#include "link/serial.h"
#include "link/serial_framer.h"
#include "test_device.h"

// Passed to posix_spawnp so that socat runs with this process's environment.
extern char** environ;

namespace {

using linktest::Bytes;
using linktest::request;
using namespace std::chrono_literals;

// Feeds the stream one byte at a time and keeps every result in order; feed yields one only when a
// frame, or an error, is complete, so a trailing partial frame stays inside the assembler and is
// not returned.
std::vector<hartlink::FrameAssembler::Result> feedAll(hartlink::FrameAssembler& a,
                                                      const Bytes& bytes) {
    std::vector<hartlink::FrameAssembler::Result> out;
    for (const auto b : bytes) {
        if (auto r = a.feed(b)) {
            out.push_back(std::move(*r));
        }
    }
    return out;
}

TEST(SerialFramer, FindsFramesBehindPreamblesAndNoise) {
    // Encoded with no preambles, so each case below supplies its own lead bytes.
    const auto frame = hart::encode(request(3, hart::Address::shortForm(2)), 0);
    struct Case {
        const char* name;
        Bytes wire;
        std::size_t frames;
        const char* error;
    };
    // Builds lead, then the frame, then tail; twoFrames nests it, giving FF FF, frame, FF FF,
    // frame.
    auto with = [&](Bytes lead, Bytes tail = {}) {
        lead.insert(lead.end(), frame.begin(), frame.end());
        lead.insert(lead.end(), tail.begin(), tail.end());
        return lead;
    };
    const Bytes twoFrames = with({0xFF, 0xFF}, with({0xFF, 0xFF}));
    // clang-format off
    const Case cases[] = {
        {"five preambles",                with({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),       1, ""},
        {"two preambles are enough",      with({0xFF, 0xFF}),                         1, ""},
        {"one preamble is not",           with({0xFF}),                               0, ""},
        {"noise before the preambles",    with({0x13, 0x00, 0xFF, 0x42, 0xFF, 0xFF}), 1, ""},
        {"two frames back to back",       twoFrames,                                  2, ""},
        {"bad delimiter after preambles", {0xFF, 0xFF, 0x07, 0x00},                   1,
         "unknown delimiter 0x07"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hartlink::FrameAssembler a;
        const auto results = feedAll(a, c.wire);
        ASSERT_EQ(results.size(), c.frames);
        for (const auto& r : results) {
            // An empty error text means every result must be the expected frame; otherwise every
            // result must lack a frame and carry that text. In the bad-delimiter case 0x07
            // produces the single error and the trailing 0x00 produces nothing.
            if (*c.error != 0) {
                EXPECT_FALSE(r.frame);
                EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            } else {
                ASSERT_TRUE(r.frame) << r.error;
                EXPECT_EQ(r.frame->command, 3);
                EXPECT_EQ(r.frame->address.polling, 2);
            }
        }
    }
    // A gap drops the partial frame; the next one is read whole.
    hartlink::FrameAssembler a;
    EXPECT_TRUE(feedAll(a, {0xFF, 0xFF, frame[0], frame[1]}).empty());
    // Only the two frame bytes after the preambles are counted as collected.
    EXPECT_EQ(a.collected(), 2u);
    // Discarding the partial frame keeps the next frame's bytes from being appended to it.
    a.reset();
    EXPECT_EQ(feedAll(a, with({0xFF, 0xFF})).size(), 1u);
}

// The master's frames on the wire: the preambles asked for, then the frame. The modem here
// also hears the master's own request before the reply, as some half-duplex modems do.
TEST(SerialLink, MasterSendsPreamblesAndReadsTheReply) {
    linktest::TestDevice device;
    // The callback gets each request the line decoded and returns the bytes written back to the
    // channel.
    linktest::PtyLine line([&](const hart::Frame& r) {
        // The echo uses 10 preambles and the reply 7, with noise between. The channel must pass
        // over the echoed request and the noise to return the device's reply.
        auto wire = hart::encode(r, 10);       // the echo
        wire.insert(wire.end(), {0x00, 0x13}); // line noise
        const auto reply = hart::encode(*device(r), 7);
        wire.insert(wire.end(), reply.begin(), reply.end());
        return linktest::LineReaction{wire};
    });
    hartlink::SerialChannel channel(line.path());
    channel.setRequestPreambles(10);
    const auto identity = channel.transact(request(0));
    // The first two data bytes are the response code and device status that TestDevice puts before
    // its data.
    EXPECT_EQ(Bytes(identity.data().begin() + 2, identity.data().end()), device.identity());
    // received() holds exactly what the channel wrote: the request with the 10 preambles set
    // above.
    EXPECT_EQ(line.received(), hart::encode(request(0), 10));
    EXPECT_EQ(channel.transact(request(2)).command, 2);
    // One decoded request per transact, the echo not counted.
    EXPECT_EQ(line.requests(), 2);
}

TEST(SerialLink, RtsOnAPortThatCannotKeyItIsRefusedAtOpen) {
    // The line never answers, so any failure must come from opening the port.
    linktest::PtyLine line([](const hart::Frame&) { return linktest::LineReaction{}; });
    try {
        // A pseudo-terminal cannot key RTS, so connect must throw a LinkError naming the path;
        // returning at all is a failure.
        hartlink::connect("serial:" + line.path() + "?rts=1");
        ADD_FAILURE() << "opened";
    } catch (const hartlink::LinkError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot control RTS on " + line.path()),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(hartlink::connect("serial:/nonexistent/ttyHART"), hartlink::LinkError);
}

// Two linked pseudo-terminals from socat: the device side served by serveSerial, the master
// side a channel opened from its URL, with the long address chosen in the URL.
TEST(SerialLink, ServesADeviceOverALinkedTerminalPair) {
    // Named after the process id so that parallel test runs use separate links.
    const auto dir =
        std::filesystem::temp_directory_path() / ("hartlink-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto master = (dir / "master").string();
    const auto slave = (dir / "device").string();
    // socat makes two linked pseudo-terminals, raw and without echo, and places symlinks to them
    // at these paths.
    const std::string a = "pty,raw,echo=0,link=" + master;
    const std::string b = "pty,raw,echo=0,link=" + slave;
    const char* argv[] = {"socat", a.c_str(), b.c_str(), nullptr};
    pid_t socat = 0;
    ASSERT_EQ(::posix_spawnp(&socat, "socat", nullptr, nullptr, const_cast<char**>(argv), environ),
              0)
        << "socat is needed (scripts/setup.sh installs it)";
    // Waits at most 100 × 10 ms = 1 s for both links to appear, then goes on either way.
    for (int i = 0; i < 100 && !(std::filesystem::exists(master) && std::filesystem::exists(slave));
         ++i) {
        std::this_thread::sleep_for(10ms);
    }
    {
        linktest::TestDevice device;
        // Polling address 4, so the short-form request below reaches this device.
        device.polling = 4;
        std::stop_source stop;
        // serveSerial runs on the device end until the stop token fires. The jthread joins when
        // this block ends, after the channel is destroyed and before socat is killed.
        std::jthread serving(
            [&] { hartlink::serveSerial(slave, std::ref(device), {}, stop.get_token()); });
        const auto unique = device.unique();
        // hex separates bytes with spaces; without them the unique id becomes the ten hex digits
        // that long= requires.
        std::string digits = hart::hex(unique);
        std::erase(digits, ' ');
        auto channel = hartlink::connect("serial:" + master + "?long=" + digits + "&timeout=500");
        EXPECT_TRUE(channel->target().isLong);
        const auto reply = channel->transact(request(1, channel->target()));
        // Reply bytes are code, status, then data, so index 2 is the first data byte of command 1.
        EXPECT_EQ(reply.bytes[2], 12); // unit code of the test device
        const auto byPoll = channel->transact(request(0, hart::Address::shortForm(4)));
        // Command 0 sent by polling address 4 returns the identity data, whose first byte is 254.
        EXPECT_EQ(byPoll.bytes[2], 254);
        stop.request_stop();
    }
    ::kill(socat, SIGTERM);
    ::waitpid(socat, nullptr, 0);
    // Removes the directory together with the symlinks socat left in it.
    std::filesystem::remove_all(dir);
}

} // namespace
