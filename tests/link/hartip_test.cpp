/*
 * Tests the HART-IP link end to end on loopback. It checks the header encoding byte by byte, then
 * serves a TestDevice through HartIpServer and reaches it with HartIpClient over TCP and UDP.
 * Further cases cover routing to several devices, session expiry and the session limit, connection
 * failures, and the serveHartIp entry point stopped by a stop token or a signal. Servers bind port
 * 0 and report the port they got. Clients use a 500 ms timeout, so failing cases end quickly.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "link/hartip.h"
#include "link/hartip_client.h"
#include "link/hartip_server.h"
#include "link/signals.h"
#include "test_device.h"

namespace {

using linktest::Bytes;
using linktest::request;
using linktest::TestDevice;
using namespace std::chrono_literals;

hartlink::HartIpServerOptions anyPort() {
    hartlink::HartIpServerOptions o;
    o.port = 0;
    return o;
}

hartlink::HartIpClientOptions quick(bool udp) {
    hartlink::HartIpClientOptions o;
    o.udp = udp;
    o.timeout = 500ms;
    return o;
}

TEST(HartIpHeader, EncodesFieldsBigEndianWithTheWholeLength) {
    hartlink::hartip::Header h;
    h.type = hartlink::hartip::MessageType::Response;
    h.id = hartlink::hartip::MessageId::SessionInitiate;
    h.status = 8;
    h.sequence = 0x1234;
    const auto body = hartlink::hartip::encodeSession({1, 30000});
    const auto wire = hartlink::hartip::message(h, body);
    // version, type, id, status, sequence, byte count 13; host type, timer 30000 ms
    EXPECT_EQ(wire, (Bytes{1, 1, 0, 8, 0x12, 0x34, 0, 13, 1, 0x00, 0x00, 0x75, 0x30}));
    const auto back = hartlink::hartip::decodeHeader(std::span(wire).first<8>());
    EXPECT_EQ(back.sequence, 0x1234);
    EXPECT_EQ(back.byteCount, 13);
    EXPECT_EQ(hartlink::hartip::decodeSession(std::span(wire).subspan<8, 5>()).inactivityMs,
              30000u);
}

// The same conversation over TCP and UDP: identity at polling address 0, then a long-address
// read and a write that the device keeps.
TEST(HartIpLink, CarriesRequestsAndRepliesOverTcpAndUdp) {
    for (const bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "udp" : "tcp");
        TestDevice device;
        hartlink::HartIpServer server(std::ref(device), anyPort());
        server.start();
        hartlink::HartIpClient client("127.0.0.1", udp ? server.udpPort() : server.tcpPort(),
                                      quick(udp));
        // One open session right after construction: the client opens its session in its
        // constructor, before any transaction.
        EXPECT_EQ(server.openSessions(), 1u);

        const auto identity = client.transact(request(0));
        EXPECT_EQ(identity.type, hart::FrameType::Reply);
        // The first two data bytes are the response code and device status; the rest must equal
        // the device's identity.
        EXPECT_EQ(Bytes(identity.data().begin() + 2, identity.data().end()), device.identity());

        const auto longAddress = hart::Address::longForm(device.unique());
        const auto write = request(18, longAddress, linktest::packAscii("NEWTAG", 6));
        auto full = write;
        // Fifteen blanks after the 6-byte tag give command 18 the full 21-byte body that the
        // capture test builds from tag, descriptor and three bytes.
        full.append(Bytes(15, 0x20));
        EXPECT_EQ(client.transact(full).bytes[0], 0);
        const auto read = client.transact(request(13, longAddress));
        // In the reply to command 13, the tag follows the two status bytes, at bytes 2 to 7.
        EXPECT_EQ(Bytes(read.bytes.begin() + 2, read.bytes.begin() + 8),
                  linktest::packAscii("NEWTAG", 6));
    }
}

// A gateway presents many devices behind one server; the responder routes by address.
TEST(HartIpLink, ServesSeveralDevicesAtDistinctAddresses) {
    std::vector<TestDevice> devices(3);
    // Each device gets its own polling address and a distinct deviceId[2] (0x50, 0x51, 0x52), so
    // every reply shows which device answered.
    for (std::uint8_t i = 0; i < devices.size(); ++i) {
        devices[i].polling = i;
        devices[i].deviceId[2] = static_cast<std::uint8_t>(0x50 + i);
    }
    hartlink::HartIpServer server(linktest::fleet(devices), anyPort());
    server.start();
    hartlink::HartIpClient client("127.0.0.1", server.tcpPort(), quick(false));
    for (const auto& d : devices) {
        const auto byPoll = client.transact(request(0, hart::Address::shortForm(d.polling)));
        // Index 2 + 11 skips the two status bytes and picks byte 11 of the identity data, which
        // must be the device's deviceId[2].
        EXPECT_EQ(byPoll.bytes[2 + 11], d.deviceId[2]);
        const auto byLong = client.transact(request(1, hart::Address::longForm(d.unique())));
        EXPECT_TRUE(byLong.address.sameDevice(hart::Address::longForm(d.unique())));
    }
    // Nobody at polling address 9: a clear refusal, not a timeout.
    try {
        client.transact(request(0, hart::Address::shortForm(9)));
        ADD_FAILURE() << "answered";
    } catch (const hartlink::LinkError& e) {
        EXPECT_NE(std::string(e.what()).find("invalid selection (2)"), std::string::npos)
            << e.what();
    }
}

TEST(HartIpLink, SessionsEndWhenClientsCloseOrFallSilent) {
    TestDevice device;
    auto options = anyPort();
    options.minInactivityMs = 50;
    hartlink::HartIpServer server(std::ref(device), options);
    server.start();
    // Even rounds use TCP and odd rounds UDP. Each client is destroyed at the end of its round, so
    // the zero count at 927 shows that every destruction ended its session.
    for (int round = 0; round < 20; ++round) {
        hartlink::HartIpClient client("127.0.0.1", round % 2 ? server.udpPort() : server.tcpPort(),
                                      quick(round % 2 == 1));
        client.transact(request(1));
    }
    EXPECT_EQ(server.openSessions(), 0u);

    // A client that asks for a short timer and then idles loses its session, and the next
    // transaction opens a new one without the caller noticing.
    for (const bool udp : {false, true}) {
        auto o = quick(udp);
        // The server raises the requested 10 ms to its minimum of 50 ms, which grantedInactivityMs
        // reports.
        o.inactivityMs = 10; // below the server's minimum: granted 50 ms
        hartlink::HartIpClient client("127.0.0.1", udp ? server.udpPort() : server.tcpPort(), o);
        EXPECT_EQ(client.grantedInactivityMs(), 50u);
        // 200 ms is four times the granted 50 ms, well past the point where the server drops the
        // idle session.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(server.openSessions(), 0u) << (udp ? "udp" : "tcp");
        // This transaction succeeds although the server had ended the session; the client opens a
        // new one, which 939 counts.
        EXPECT_EQ(client.transact(request(1)).bytes[0], 0);
        EXPECT_EQ(server.openSessions(), 1u);
        client.keepAlive();
    }
}

TEST(HartIpLink, RefusesWhenAllSessionsAreInUse) {
    TestDevice device;
    auto options = anyPort();
    // A TCP session and a UDP session count against the same limit of 2.
    options.maxSessions = 2;
    hartlink::HartIpServer server(std::ref(device), options);
    server.start();
    hartlink::HartIpClient a("127.0.0.1", server.tcpPort(), quick(false));
    hartlink::HartIpClient b("127.0.0.1", server.udpPort(), quick(true));
    try {
        // The third constructor must throw, because opening the session fails.
        hartlink::HartIpClient c("127.0.0.1", server.tcpPort(), quick(false));
        ADD_FAILURE() << "third session opened";
    } catch (const hartlink::LinkError& e) {
        EXPECT_NE(std::string(e.what()).find("all available sessions in use (15)"),
                  std::string::npos)
            << e.what();
    }
}

TEST(HartIpLink, ConnectingWhereNobodyListensFailsClearly) {
    std::uint16_t port = 0;
    {
        TestDevice device;
        hartlink::HartIpServer server(std::ref(device), anyPort());
        // The server is destroyed at the end of this scope, so nothing should listen on the port
        // afterwards.
        port = server.tcpPort(); // free again once the server is gone
    }
    const std::pair<bool, const char*> cases[] = {
        {false, "cannot connect: Connection refused"},
        {true,  "cannot receive: Connection refused"}, // the ICMP answer to the datagram
    };
    for (const auto& [udp, message] : cases) {
        try {
            hartlink::HartIpClient client("127.0.0.1", port, quick(udp));
            ADD_FAILURE() << "connected";
        } catch (const hartlink::LinkError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(port)),
                      std::string::npos);
        }
    }
}

// The entry point the tool runs: serves until its stop token fires, then returns.
TEST(HartIpLink, ServesUntilStopped) {
    TestDevice device;
    auto options = anyPort();
    {
        hartlink::HartIpServer probe(std::ref(device), anyPort());
        // The probe only finds a free port and releases it. serveHartIp then binds that fixed
        // port, so the client knows where to connect.
        options.port = probe.tcpPort(); // a port that was free a moment ago
    }
    std::stop_source stop;
    std::jthread serving([&] {
        hartlink::serveHartIp(hartlink::synchronized(std::ref(device)), options, stop.get_token());
    });
    std::optional<hartlink::HartIpClient> client;
    // Up to 50 tries, 10 ms apart, about 500 ms in all, while the serving thread starts listening.
    for (int i = 0; i < 50 && !client; ++i) {
        try {
            client.emplace("127.0.0.1", options.port, quick(false));
        } catch (const hartlink::LinkError&) {
            std::this_thread::sleep_for(10ms); // not listening yet
        }
    }
    ASSERT_TRUE(client);
    EXPECT_EQ(client->transact(request(2)).bytes[0], 0);
    // The stop makes serveHartIp return, so join completes. The server is then gone, and the next
    // transaction must fail.
    stop.request_stop();
    serving.join();
    EXPECT_THROW(client->transact(request(2)), hartlink::LinkError);
}

// The tool's way to stop serving: a signal requests the stop instead of killing the process.
TEST(HartIpLink, ASignalStopsServing) {
    std::stop_source stop;
    // StopOnSignals links SIGUSR2 to the stop source.
    const hartlink::StopOnSignals onSignal(stop, {SIGUSR2});
    EXPECT_FALSE(stop.stop_requested());
    ASSERT_EQ(std::raise(SIGUSR2), 0);
    // Polls up to 100 × 5 ms, 500 ms in all, because the stop may be requested outside the raise
    // call.
    for (int i = 0; i < 100 && !stop.stop_requested(); ++i) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(stop.stop_requested());
}

} // namespace
