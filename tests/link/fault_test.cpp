// Bad replies and failing transports: each ends in a LinkError that names what was wrong,
// within the timeouts, over HART-IP and over a serial line alike.
#include <gtest/gtest.h>

#include "fake_peer.h"
#include "fake_serial.h"
#include "link/hartip_client.h"
#include "link/serial.h"
#include "test_device.h"

namespace {

using linktest::Bytes;
using linktest::request;
using namespace std::chrono_literals;
namespace hartip = hartlink::hartip;

// The test device's reply to `r`, as frame bytes without preambles, edited by `edit`.
Bytes reply(const hart::Frame& r, const std::function<void(hart::Frame&)>& edit = {}) {
    // Each call uses a fresh TestDevice, so the reply never reflects an earlier write.
    linktest::TestDevice device;
    auto f = *device(r);
    if (edit) {
        edit(f);
    }
    // Encodes with 0 as the second argument. The serial tests put five 0xFF bytes in front
    // themselves (622, 720).
    return hart::encode(f, 0);
}

// The faulty answers, as frame bytes without preambles; std::nullopt is silence.
using Answer = std::optional<Bytes>;
// Flips the lowest bit of the last byte, so the check byte no longer matches.
Answer wrongCheckByte(const hart::Frame& r) {
    auto b = reply(r);
    b.back() ^= 0x01;
    return b;
}
// Raises the byte at index 3, the byte count in this reply, by 2. The receiver then waits for two
// bytes that never come: HART-IP reports a truncated frame, and the serial reader gives up at the
// gap timeout.
Answer countTooLarge(const hart::Frame& r) {
    auto b = reply(r);
    b[3] += 2;
    return b;
}
// One less in the byte count ends the frame a byte early. HART-IP finds a byte left after the
// check byte, and the serial reader takes the real last data byte as the check byte.
Answer countTooSmall(const hart::Frame& r) {
    auto b = reply(r);
    b[3] -= 1;
    return b;
}
// Cutting the last three bytes leaves a frame shorter than its byte count, with the same outcome
// per transport as a byte count too large.
Answer truncated(const hart::Frame& r) {
    auto b = reply(r);
    // The last three bytes go (erase, not resize: a shrinking resize reads to GCC as a
    // possible huge growth).
    b.erase(b.end() - 3, b.end());
    return b;
}
Answer unknownDelimiter(const hart::Frame& r) {
    auto b = reply(r);
    b[0] = 0x07;
    return b;
}
// The encoding stays valid and only the frame type changes. HART-IP rejects the frame outright,
// while the serial master skips it and reports no reply once its wait ends.
Answer burstFrame(const hart::Frame& r) {
    return reply(r, [](hart::Frame& f) { f.type = hart::FrameType::Burst; });
}
// request(1) goes to polling address 0, so an answer from address 5 belongs to another device.
Answer anotherAddress(const hart::Frame& r) {
    return reply(r, [](hart::Frame& f) { f.address = hart::Address::shortForm(5); });
}
Answer anotherCommand(const hart::Frame& r) {
    return reply(r, [](hart::Frame& f) { f.command = 2; });
}
// A count of 1 leaves one data byte where a reply needs two: the response code and the device
// status.
Answer noResponseCode(const hart::Frame& r) {
    return reply(r, [](hart::Frame& f) { f.count = 1; });
}
// Sets the response code, the first data byte, to 32. The client retries on busy, so the expected
// message ends in "(3 tries)".
Answer busy(const hart::Frame& r) {
    return reply(r, [](hart::Frame& f) { f.bytes[0] = 32; });
}
Answer communicationError(const hart::Frame& r) {
    return reply(r, [](hart::Frame& f) { f.bytes[0] = 0x88; }); // check byte error seen
}
Answer silence(const hart::Frame&) {
    return std::nullopt;
}

struct FrameFault {
    const char* name;
    Answer (*answer)(const hart::Frame&);
    // Each transport has its own text because the same bad bytes fail at different stages: a
    // HART-IP message arrives whole, while a serial reader waits byte by byte.
    const char* overHartIp; // part of the error message on each transport
    const char* overSerial;
};

// clang-format off
const FrameFault kFrameFaults[] = {
    {"wrong check byte", wrongCheckByte, "wrong check byte", "wrong check byte"},
    {"byte count too large", countTooLarge, "truncated frame", "gap timeout"},
    {"byte count too small", countTooSmall, "bytes after the check byte", "wrong check byte"},
    {"truncated", truncated, "truncated frame", "gap timeout"},
    {"unknown delimiter", unknownDelimiter, "unknown delimiter 0x07", "unknown delimiter 0x07"},
    // A serial master passes burst frames over and waits for the reply.
    {"burst frame instead of a reply", burstFrame,
     "not a reply frame (burst delimiter)", "no reply"},
    {"another device's address", anotherAddress,
     "reply from polling address 5, request went to polling address 0",
     "reply from polling address 5, request went to polling address 0"},
    {"reply to another command", anotherCommand,
     "reply to command 2, request was command 1", "reply to command 2, request was command 1"},
    {"no response code", noResponseCode,
     "without response code and device status", "without response code and device status"},
    {"busy", busy,
     "device busy (response code 32) (3 tries)", "device busy (response code 32) (3 tries)"},
    {"communication error", communicationError,
     "communication error in the request: check byte error",
     "communication error in the request: check byte error"},
    {"silent device", silence,
     "no answer to token-passing PDU within 200 ms (3 tries)", "no reply on"},
};
// clang-format on

void expectLinkError(const std::function<void()>& run, const std::string& expected,
                     std::chrono::milliseconds within = 5s) {
    // The clock spans the whole run, so a fault that gives the right message only after a long
    // wait still fails the time check at 587.
    const auto start = std::chrono::steady_clock::now();
    try {
        run();
        // ADD_FAILURE does not return, so the time check still runs when no error was thrown.
        ADD_FAILURE() << "no error, expected: " << expected;
    } catch (const hartlink::LinkError& e) {
        // This is a substring match. Entries such as "no reply on" only have to start the message,
        // which goes on with the line's path.
        EXPECT_NE(std::string(e.what()).find(expected), std::string::npos)
            << "message: " << e.what() << "\nexpected: " << expected;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, within); // ends, never hangs
}

// The 200 ms timeout shows up word for word in the silent-device message. The short busy delay
// keeps the three busy tries quick.
hartlink::HartIpClientOptions quick() {
    hartlink::HartIpClientOptions o;
    o.timeout = 200ms;
    o.retry.busyDelay = 10ms;
    return o;
}

hartlink::SerialOptions quickSerial() {
    hartlink::SerialOptions o;
    o.replyTimeout = 150ms;
    // The gap timeout bounds the wait for missing bytes inside a frame, separately from the 150 ms
    // wait for a reply to start.
    o.gapTimeout = 40ms;
    o.retry.busyDelay = 10ms;
    return o;
}

TEST(LinkFaults, BadFramesOverHartIp) {
    for (const auto& fault : kFrameFaults) {
        SCOPED_TRACE(fault.name);
        // Every fault gets a fresh server and client, so no connection state carries over from the
        // previous case.
        linktest::FakeHartIpServer server([&](const hartip::Header& h, const Bytes& body) {
            const auto answer = fault.answer(hart::decode(body));
            // Silence becomes an empty Reaction. The TCP fake then writes nothing and goes back to
            // reading, so the client waits until its timeout.
            return linktest::Reaction{answer ? linktest::hartIpMessage(h, *answer) : Bytes{}};
        });
        hartlink::HartIpClient client("127.0.0.1", server.port(), quick());
        expectLinkError([&] { client.transact(request(1)); }, fault.overHartIp);
    }
}

TEST(LinkFaults, BadFramesOverSerial) {
    for (const auto& fault : kFrameFaults) {
        SCOPED_TRACE(fault.name);
        linktest::PtyLine line([&](const hart::Frame& r) {
            const auto answer = fault.answer(r);
            Bytes wire(5, 0xFF);
            if (!answer) {
                // An empty LineReaction sends nothing, because PtyLine::answer skips empty bytes.
                return linktest::LineReaction{};
            }
            wire.insert(wire.end(), answer->begin(), answer->end());
            return linktest::LineReaction{wire};
        });
        hartlink::SerialChannel channel(line.path(), quickSerial());
        expectLinkError([&] { channel.transact(request(1)); }, fault.overSerial);
    }
}

// Errors of the HART-IP layer itself, as a misbehaving server gives them.
TEST(LinkFaults, HartIpErrors) {
    using hartip::MessageType;
    // Builds a bare 8-byte response header with a chosen byte count and version and no body, to
    // test how the client checks the header.
    auto headerOnly = [](hartip::Header h, std::uint16_t byteCount, std::uint8_t version = 1) {
        h.type = MessageType::Response;
        h.byteCount = byteCount;
        h.version = version;
        const auto b = hartip::encodeHeader(h);
        return Bytes(b.begin(), b.end());
    };
    using Script = std::function<linktest::Reaction(const hartip::Header&, const Bytes&)>;
    // Answers every PDU with a NAK carrying `status`. The table below pairs status 14, 64 and 16
    // with the text the client is expected to give.
    auto nak = [](std::uint8_t status) -> Script {
        return [status](const hartip::Header& h, const Bytes&) {
            return linktest::Reaction{linktest::hartIpMessage(h, {}, MessageType::Nak, status)};
        };
    };
    // Wraps a byte maker into a Script. When `close` is set the fake server closes the connection
    // right after sending.
    auto send = [](const std::function<Bytes(const hartip::Header&, const Bytes&)>& make,
                   bool close = false) -> Script {
        return [make, close](const hartip::Header& h, const Bytes& body) {
            return linktest::Reaction{make(h, body), close};
        };
    };
    const Script errorMessage = send([](const hartip::Header& h, const Bytes&) {
        return linktest::hartIpMessage(h, {0}, MessageType::Error, 2);
    });
    const Script otherVersion =
        send([&](const hartip::Header& h, const Bytes&) { return headerOnly(h, 8, 2); });
    const Script shortCount =
        send([&](const hartip::Header& h, const Bytes&) { return headerOnly(h, 4); });
    const Script hugeCount =
        send([&](const hartip::Header& h, const Bytes&) { return headerOnly(h, 5000); });
    // The header promises 20 bytes but only its first 5 bytes are sent before the close, so the
    // client sees 5 of the 8 header bytes.
    const Script halfHeader = send(
        [&](const hartip::Header& h, const Bytes&) {
            auto b = headerOnly(h, 20);
            b.resize(5);
            return b;
        },
        true);
    const Script halfBody = send(
        [](const hartip::Header& h, const Bytes& body) {
            // A complete reply message minus its last 4 bytes, followed by a close, breaks the
            // connection inside the body.
            auto b = linktest::hartIpMessage(h, reply(hart::decode(body)));
            b.erase(b.end() - 4, b.end());
            return b;
        },
        true);
    const Script otherMessage = send([](const hartip::Header& h, const Bytes&) {
        // The header is kept, sequence number included, so only the message id gives the mismatch
        // away.
        auto other = h;
        other.id = hartip::MessageId::KeepAlive;
        return linktest::hartIpMessage(other, {});
    });
    struct Case {
        const char* name;
        Script script;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"NAK wrong version", nak(14), "NAK to token-passing PDU: version not supported (14)"},
        {"NAK unknown message", nak(64), "message not implemented (64)"},
        {"NAK session not open, every time", nak(16), "session not open (16) (3 tries)"},
        {"error message", errorMessage, "error to token-passing PDU"},
        {"reply of another HART-IP version", otherVersion,
         "reply has HART-IP version 2, expected 1"},
        {"byte count shorter than the header", shortCount, "bad length: byte count 4"},
        {"oversized byte count", hugeCount, "bad length: byte count 5000"},
        {"peer closes in the middle of the header", halfHeader,
         "closed the connection in the middle of a message (header, 5 bytes read)"},
        {"peer closes in the middle of the body", halfBody,
         "closed the connection in the middle of a message (body"},
        {"answer to another message", otherMessage,
         "answer is a keep-alive, request was a token-passing PDU"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server and client, so a closed connection or a NAK from one case
        // cannot affect the next.
        linktest::FakeHartIpServer server(c.script);
        hartlink::HartIpClient client("127.0.0.1", server.port(), quick());
        expectLinkError([&] { client.transact(request(1)); }, c.expected);
    }
}

// A device that answers late once: the late reply is recognised as stale and the retry wins.
TEST(LinkFaults, SlowDeviceIsRetried) {
    int calls = 0;
    {
        // The first reply is held back 250 ms, past the 150 ms reply timeout, so the channel sends
        // the request again. The second reply comes at once, and 727 checks there were exactly two
        // requests.
        linktest::PtyLine line([&](const hart::Frame& r) {
            Bytes wire(5, 0xFF);
            const auto b = reply(r);
            wire.insert(wire.end(), b.begin(), b.end());
            return linktest::LineReaction{wire, ++calls == 1 ? 250ms : 0ms};
        });
        hartlink::SerialChannel channel(line.path(), quickSerial());
        EXPECT_EQ(channel.transact(request(1)).command, 1);
        EXPECT_EQ(line.requests(), 2);
    }
    // Atomic because the script runs on the server's thread while the test thread reads it at 738.
    std::atomic<int> pdus = 0;
    linktest::FakeHartIpServer server([&](const hartip::Header& h, const Bytes& body) {
        if (++pdus == 1) {
            // Sleeping in the script also stalls the fake server's read loop, so the second try is
            // read only after this late answer has gone out.
            std::this_thread::sleep_for(250ms); // past the client's timeout
        }
        return linktest::Reaction{linktest::hartIpMessage(h, reply(hart::decode(body)))};
    });
    hartlink::HartIpClient client("127.0.0.1", server.port(), quick());
    EXPECT_EQ(client.transact(request(1)).command, 1);
    EXPECT_EQ(pdus.load(), 2);
    // The stale answer to the first try is skipped, the next transaction gets its own.
    EXPECT_EQ(client.transact(request(2)).command, 2);
}

// A peer that never stops sending what is not the answer (answers to earlier requests, noise,
// other stations' frames) cannot keep a master reading: each try ends at its timeout and the
// transaction after its last try, with an error that says why, while the flood goes on.
TEST(LinkFaults, EndlessOtherTrafficEndsAtTheDeadline) {
    constexpr auto kFlood = 4s; // far longer than the transaction may take
    constexpr int kTries = 3;   // the default retry policy
    constexpr auto kMargin = 1s;

    // Each answer carries the previous sequence number and is written again and again for 4 s
    // without reading. Everything the client receives therefore belongs to an earlier request.
    const auto staleAnswers = [&](const hartip::Header& h, const Bytes& body) {
        auto earlier = h;
        // The cast keeps the wrap-around: sequence 0 becomes 65535.
        earlier.sequence = static_cast<std::uint16_t>(h.sequence - 1);
        return linktest::Reaction{linktest::hartIpMessage(earlier, reply(hart::decode(body))),
                                  false, kFlood};
    };
    for (const bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "UDP" : "TCP");
        auto options = quick();
        options.udp = udp;
        const auto run = [&](std::uint16_t port) {
            hartlink::HartIpClient client("127.0.0.1", port, options);
            // The deadline is 3 × 200 ms + 1 s = 1.6 s, far less than the 4 s flood, so only the
            // client's own timeouts can end the transaction.
            expectLinkError([&] { client.transact(request(1)); },
                            "no answer to token-passing PDU within 200 ms, only answers with "
                            "other sequence numbers",
                            kTries * options.timeout + kMargin);
        };
        // Each server lives only in its branch, so its destructor stops the flood before the next
        // transport starts.
        if (udp) {
            const linktest::FakeUdpHartIpServer server(staleAnswers);
            run(server.port());
        } else {
            const linktest::FakeHartIpServer server(staleAnswers);
            run(server.port());
        }
    }

    const auto frame = [](const hart::Frame& f) {
        Bytes wire(5, 0xFF);
        const auto b = hart::encode(f, 0);
        wire.insert(wire.end(), b.begin(), b.end());
        return wire;
    };
    auto burst = request(1);
    burst.type = hart::FrameType::Burst;
    // The frame gets the data bytes in the order the trailing comment gives. It is still a request
    // to address 0 for command 1, only of burst type.
    burst.append(Bytes{0, 0, 12, 0x42, 0xCA, 0xA6, 0x66}); // status, unit, PV
    struct Traffic {
        const char* name;
        Bytes bytes;
    };
    const Traffic traffic[] = {
        {"noise",                    Bytes(64,                      0x55)},
        {"preambles that never end", Bytes(64,                      0xFF)},
        {"burst frames",             frame(burst)                 },
        {"another master's requests",           frame(request(2, hart::Address::shortForm(5)))     },
    };
    for (const auto& t : traffic) {
        SCOPED_TRACE(t.name);
        // The script never answers; the flood is the only traffic on the line.
        linktest::PtyLine line([](const hart::Frame&) { return linktest::LineReaction{}; });
        const auto options = quickSerial();
        hartlink::SerialChannel channel(line.path(), options);
        // Written in blocks larger than the master reads at once, so that there is always
        // more waiting.
        Bytes block;
        // Repeats the pattern until the block holds at least 4096 bytes. The 64-byte noise, for
        // example, fills it with exactly 64 copies.
        while (block.size() < 4096) {
            block.insert(block.end(), t.bytes.begin(), t.bytes.end());
        }
        line.flood(block, kFlood);
        // The deadline is 3 × 150 ms + 1 s = 1.45 s, well short of the 4 s flood.
        expectLinkError([&] { channel.transact(request(1)); }, "other traffic only",
                        kTries * options.replyTimeout + kMargin);
    }
}

} // namespace
