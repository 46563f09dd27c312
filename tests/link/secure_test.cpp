// HART-IP version 2: sessions inside TLS and DTLS with pre-shared keys, Direct PDU and Read
// Audit Log, version 1 beside it, and the faults a secure port must survive: each refused in a
// bounded time with one line in the server's log, the session slot freed, other clients served.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "link/connect.h"
#include "link/hartip_client.h"
#include "link/hartip_server.h"
#include "link/psk.h"
#include "link/tls.h"
#include "test_device.h"

namespace {

using linktest::Bytes;
using linktest::request;
using namespace std::chrono_literals;
namespace hartip = hartlink::hartip;
namespace status = hartlink::session_status;

// The key of station-1 in every SecureServer; kOtherKey belongs to station-2. Pairing station-1
// with kOtherKey makes the wrong-key case. Error messages and log lines are also searched for
// these strings, to show that no key text ever leaks into them.
const std::string kKey = "00112233445566778899aabbccddeeff";
const std::string kOtherKey = "ffeeddccbbaa99887766554433221100";

// Each call makes a new file, named from the process id and a counter, so files never collide
// within one run or across parallel test processes.
std::string writeKeyFile(const std::string& text, mode_t mode = 0600) {
    static int n = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("tessaro-psk-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path.string();
}

// Dereferences parseHexKey's result without a check, so the hex must be valid. It is only called
// with kKey and kOtherKey.
hartlink::PskEntry key(const std::string& identity, const std::string& hex) {
    return {identity, *hartlink::parseHexKey(hex)};
}

// A server with two identities in front of the test device; its log lines are kept.
struct SecureServer {
    // The server answers from this device. Tests also read its tagDescriptorDate to write it back
    // with command 18.
    linktest::TestDevice device;
    // Guards log. The server calls o.log on its own threads while the test reads through lines().
    std::mutex mutex;
    std::vector<std::string> log;
    // Held by pointer because the server can only be built once its options are filled in the
    // constructor body.
    std::unique_ptr<hartlink::HartIpServer> server;

    // allowInsecure admits version 1 clients beside version 2, and handshakeMs bounds a handshake.
    // With keys false the server has no PSK store, which models a version 1 server for TLS
    // clients.
    explicit SecureServer(bool allowInsecure = false, std::uint32_t handshakeMs = 5000,
                          bool keys = true) {
        hartlink::HartIpServerOptions o;
        // Port 0 lets the system choose a free port, and port() reads it back. The DTLS tests
        // reach the server on this same number.
        o.port = 0;
        if (keys) {
            o.keys = std::make_shared<const hartlink::PskStore>(hartlink::PskStore::fromText(
                "# test keys\nstation-1 " + kKey + "\nstation-2 " + kOtherKey + "\n", "test"));
        }
        o.allowInsecure = allowInsecure;
        o.handshakeMs = handshakeMs;
        // Only command 18 counts as a change. That is why the audit record later shows exactly one
        // change and kWritesOccurred.
        o.changesConfiguration = [](std::uint8_t command) { return command == 18; };
        o.log = [this](const std::string& line) {
            const std::lock_guard lock(mutex);
            log.push_back(line);
        };
        server = std::make_unique<hartlink::HartIpServer>(std::ref(device), o);
        server->start();
    }
    // Returns a copy taken under the lock, so the caller can inspect it while the server keeps
    // logging.
    std::vector<std::string> lines() {
        const std::lock_guard lock(mutex);
        return log;
    }
    [[nodiscard]] std::uint16_t port() const { return server->tcpPort(); }
};

// A 1000 ms timeout with no retries makes a failing connection fail once, within about a second;
// the fault tests' 1500 ms bound relies on this. A psk of nullopt gives a plain version 1 client.
hartlink::HartIpClientOptions options(bool udp, std::optional<hartlink::PskEntry> psk) {
    hartlink::HartIpClientOptions o;
    o.udp = udp;
    o.timeout = 1000ms;
    o.retry.retries = 0;
    o.psk = std::move(psk);
    return o;
}

// Waits a little for the server's thread to catch up.
bool eventually(const std::function<bool()>& done) {
    // Polls up to 200 times at 10 ms, about two seconds. The final done() reports the state at the
    // end, so a condition met on the last sleep still counts.
    for (int i = 0; i < 200 && !done(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

TEST(PskFile, ReadsIdentitiesAndRefusesBadFilesWithoutShowingKeys) {
    const auto good =
        writeKeyFile("# a comment\n\nstation-1 " + kKey + "\nstation-2\t" + kOtherKey + "  \n");
    const auto store = hartlink::PskStore::fromFile(good);
    EXPECT_EQ(store.size(), 2u);
    ASSERT_NE(store.find("station-2"), nullptr);
    // A first byte of 0xFF shows that station-2 got kOtherKey's bytes, not kKey's.
    EXPECT_EQ(store.find("station-2")->bytes().front(), 0xFF);
    EXPECT_EQ(store.find("station-3"), nullptr);
    EXPECT_EQ(store.pick("station-1", "f").identity, "station-1");
    // With two identities and none named, pick cannot choose, so it throws.
    EXPECT_THROW((void)store.pick(std::nullopt, "f"), std::runtime_error); // two: choose one

    // Not valid hex. It is also checked to be absent from the error, so even a rejected key's text
    // is not echoed.
    const std::string badHex = "0011223344556677889900aabbccddeeXZ";
    struct Case {
        const char* name;
        std::string text;
        mode_t mode;
        const char* expected;
    };
    const Case cases[] = {
        {"readable by others",    "station-1 " + kKey + "\n",              0644, "has mode 0644"                           },
        {"readable by the group", "station-1 " + kKey + "\n",              0640, "chmod 600"                               },
        {"not hex",               "station-1 " + badHex + "\n",            0600, "line 1: the key of 'station-1'"          },
        {"too short",             "# x\nstation-1 0011\n",                 0600, "line 2: the key of 'station-1' is not 16"},
        {"no key",                "station-1\n",                           0600, "line 1: expected IDENTITY HEXKEY"        },
        {"twice",                 "a " + kKey + "\na " + kOtherKey + "\n", 0600, "line 2: the identity 'a'"                },
        {"empty",                 "# nothing\n",                           0600, "no identity"                             },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = writeKeyFile(c.text, c.mode);
        try {
            (void)hartlink::PskStore::fromFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            // No refusal may quote any key text, whatever the cause.
            for (const auto& secret : {kKey, kOtherKey, badHex}) {
                EXPECT_EQ(what.find(secret), std::string::npos) << what;
            }
        }
    }
    // A missing file is refused with the same exception type.
    EXPECT_THROW((void)hartlink::PskStore::fromFile(good + ".missing"), std::runtime_error);
}

TEST(PskFile, AClientTakesItsKeyFromTheFileOrTheEnvironment) {
    const auto file = writeKeyFile("only " + kKey + "\n");
    // With a file holding one entry and no identity given, both the identity and the key come from
    // the file.
    EXPECT_EQ(hartlink::clientKey(file, "").identity, "only");
    ::unsetenv(hartlink::kKeyVariable);
    try {
        (void)hartlink::clientKey("", "station-1");
        ADD_FAILURE() << "a key from nowhere";
    } catch (const hartlink::LinkError& e) {
        EXPECT_NE(std::string(e.what()).find("--psk-file"), std::string::npos) << e.what();
    }
    ::setenv(hartlink::kKeyVariable, kOtherKey.c_str(), 1);
    const auto fromEnvironment = hartlink::clientKey("", "station-2");
    EXPECT_EQ(fromEnvironment.identity, "station-2");
    EXPECT_EQ(fromEnvironment.key.bytes(), hartlink::parseHexKey(kOtherKey)->bytes());
    EXPECT_THROW((void)hartlink::clientKey("", ""), hartlink::LinkError); // no identity
    ::setenv(hartlink::kKeyVariable, "not-hex", 1);
    // A malformed environment key is refused without repeating its value.
    try {
        (void)hartlink::clientKey("", "station-2");
        ADD_FAILURE() << "a bad key taken";
    } catch (const hartlink::LinkError& e) {
        EXPECT_EQ(std::string(e.what()).find("not-hex"), std::string::npos) << e.what();
    }
    ::unsetenv(hartlink::kKeyVariable);
}

TEST(HartIpV2, EveryMessageOverTlsAndDtls) {
    for (const bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "dtls" : "tls");
        SecureServer s;
        {
            hartlink::HartIpClient client("127.0.0.1", s.port(),
                                          options(udp, key("station-1", kKey)));
            // One session is open right after construction, so the client finishes session
            // initiate before its constructor returns.
            EXPECT_EQ(s.server->openSessions(), 1u);
            const auto reply = client.transact(request(0));
            EXPECT_EQ(reply.command, 0);
            EXPECT_EQ(reply.count, 24);
            client.keepAlive();

            // Two commands in one message for the server's own device: a read and a write.
            hartip::DirectPdu pdu;
            pdu.commands.push_back({1, {}});
            pdu.commands.push_back({18, s.device.tagDescriptorDate});
            pdu.commands.push_back({1000, {}}); // beyond what one byte numbers
            // All three commands are answered, including the out-of-range one, so one bad command
            // does not fail the whole PDU.
            const auto answer = client.direct(pdu);
            ASSERT_EQ(answer.commands.size(), 3u);
            EXPECT_EQ(answer.commands[0].command, 1);
            EXPECT_EQ(answer.commands[0].data, (Bytes{0, 12, 0x42, 0xCA, 0xA6, 0x66}));
            EXPECT_EQ(answer.commands[1].command, 18);
            // The write of command 18 is answered with a first byte of 0.
            EXPECT_EQ(answer.commands[1].data.front(), 0);
            EXPECT_EQ(answer.commands[2].data, Bytes{64});

            // Asks for up to 10 records from index 0. Only this session exists, so there is one.
            const auto page = client.readAuditLog(0, 10);
            ASSERT_EQ(page.records.size(), 1u);
            const auto& r = page.records[0];
            // The record names the client by its loopback address and ephemeral port, and the
            // server by its listening port.
            EXPECT_EQ(r.ipv4, (std::array<std::uint8_t, 4>{127, 0, 0, 1}));
            EXPECT_NE(r.clientPort, 0);
            EXPECT_EQ(r.serverPort, s.port());
            EXPECT_GT(r.connectMicros, 0);
            // Zero while the session is still open. It is filled in once the client closes.
            EXPECT_EQ(r.disconnectMicros, 0);
            EXPECT_EQ(r.requests, 3u); // token-passing, direct, this read
            // The single command 18, counted through changesConfiguration.
            EXPECT_EQ(r.endChanges - r.startChanges, 1);
            EXPECT_EQ(r.status, status::kWritesOccurred);
            EXPECT_GT(page.lastSecurityChangeMicros, 0);
        }
        // The session closes on the server's thread after the client is destroyed, so the count is
        // polled rather than read at once.
        ASSERT_TRUE(eventually([&] { return s.server->openSessions() == 0; }));
        const auto records = s.server->auditLog().records();
        ASSERT_EQ(records.size(), 1u);
        // Once closed, the record has a disconnect time no earlier than its connect time, and it
        // keeps its status.
        EXPECT_GE(records[0].disconnectMicros, records[0].connectMicros);
        EXPECT_EQ(records[0].status, status::kWritesOccurred); // closed by the client
        // A normal session, even one that writes, adds nothing to the log.
        EXPECT_TRUE(s.lines().empty());
    }
}

TEST(HartIpV2, VersionOneBesideVersionTwoOnlyWhenAllowed) {
    for (const bool udp : {false, true}) {
        SCOPED_TRACE(udp ? "udp" : "tcp");
        {
            // allowInsecure set: secure and plain clients share the same port number.
            SecureServer s(true);
            hartlink::HartIpClient secure("127.0.0.1", s.port(),
                                          options(udp, key("station-2", kOtherKey)));
            hartlink::HartIpClient plain("127.0.0.1", s.port(), options(udp, std::nullopt));
            EXPECT_EQ(secure.transact(request(1)).command, 1);
            EXPECT_EQ(plain.transact(request(1)).command, 1);
            // Read Audit Log is refused on a version 1 session, even where version 1 is allowed.
            EXPECT_THROW((void)plain.readAuditLog(0, 1), hartlink::LinkError);
            const auto records = secure.readAuditLog(0, 4).records;
            // The two records follow the order the sessions opened, so only the second, the plain
            // one, carries kInsecure.
            ASSERT_EQ(records.size(), 2u);
            EXPECT_EQ(records[0].status & status::kInsecure, 0);
            EXPECT_EQ(records[1].status & status::kInsecure, status::kInsecure);
        }
        // Without allowInsecure, the plain client's session initiate is refused inside its
        // constructor.
        SecureServer s(false);
        try {
            hartlink::HartIpClient plain("127.0.0.1", s.port(), options(udp, std::nullopt));
            ADD_FAILURE() << "a version 1 session was opened";
        } catch (const hartlink::LinkError& e) {
            EXPECT_NE(std::string(e.what()).find("only HART-IP version 2"), std::string::npos)
                << e.what();
        }
        const auto lines = s.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("refused a version 1"), std::string::npos) << lines[0];
        const auto records = s.server->auditLog().records();
        ASSERT_EQ(records.size(), 1u);
        // The refused attempt still leaves an audit record, with both the bad-initiate and the
        // insecure bits, and holds no slot.
        EXPECT_EQ(records[0].status, status::kBadInitiate | status::kInsecure);
        EXPECT_EQ(s.server->openSessions(), 0u);
    }
}

// Sends `bytes` on a raw TCP connection and returns how long the server took to close it.
std::chrono::milliseconds closedAfter(std::uint16_t port, const Bytes& bytes) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    asio::write(socket, asio::buffer(bytes));
    // The clock starts after the write, so the result is the server's time to react to these
    // bytes.
    const auto start = std::chrono::steady_clock::now();
    std::array<std::uint8_t, 256> in{};
    asio::error_code ec;
    // Reads and discards anything the server sends until the read fails at the close.
    while (!ec) {
        socket.read_some(asio::buffer(in), ec); // answers (a NAK, an alert) until the close
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

TEST(HartIpV2Faults, EachIsRefusedInTimeWithOneLogLineAndOthersAreServed) {
    struct Fault {
        const char* name;
        bool udp;
        std::optional<hartlink::PskEntry> client; // nothing: the raw bytes below
        bool serverKeys;
        const char* clientSees;
        const char* serverLogs; // nullptr: nothing to log
    };
    // clang-format off
    const Fault faults[] = {
        {"wrong key", false, key("station-1", kOtherKey), true,
         "is not the server's (wrong key)", "wrong key for identity 'station-1'"},
        {"unknown identity", false, key("intruder", kKey), true,
         "does not know the identity 'intruder'", "unknown identity 'intruder'"},
        {"TLS to a version 1 server", false, key("station-1", kKey), false,
         "does not speak TLS on this port", nullptr},
        {"DTLS, wrong key", true, key("station-1", kOtherKey), true,
         "no answer in time (a wrong key", "did not finish in time"},
        {"DTLS, unknown identity", true, key("intruder", kKey), true,
         "does not know the identity 'intruder'", "unknown identity 'intruder'"},
    };
    // clang-format on
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        // A 300 ms handshake time makes stalled and DTLS wrong-key handshakes end quickly.
        // serverKeys false models a version 1 server.
        SecureServer s(false, 300, f.serverKeys);
        const auto start = std::chrono::steady_clock::now();
        try {
            // Every fault is expected while the client constructor opens its session.
            hartlink::HartIpClient client("127.0.0.1", s.port(), options(f.udp, f.client));
            ADD_FAILURE() << "the session opened";
        } catch (const hartlink::LinkError& e) {
            EXPECT_NE(std::string(e.what()).find(f.clientSees), std::string::npos) << e.what();
            // Even when kKey was sent under an unknown identity, the client's message must not
            // contain it.
            EXPECT_EQ(std::string(e.what()).find(kKey), std::string::npos);
        }
        // The 1000 ms client timeout without retries, plus slack. A server that only dropped after
        // a long wait would break this bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
        if (f.serverLogs != nullptr) {
            ASSERT_TRUE(eventually([&] { return !s.lines().empty(); }));
            // Waiting past the 300 ms handshake time shows that the timeout adds no second line
            // for a connection already refused.
            std::this_thread::sleep_for(400ms); // past the handshake time: still one line
            const auto lines = s.lines();
            ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
            EXPECT_NE(lines[0].find(f.serverLogs), std::string::npos) << lines[0];
            EXPECT_EQ(lines[0].find(kKey), std::string::npos);
        }
        EXPECT_EQ(s.server->openSessions(), 0u);
        // Only a server with keys can serve the proper client that shows the fault left the server
        // working.
        if (f.serverKeys) {
            hartlink::HartIpClient good("127.0.0.1", s.port(),
                                        options(f.udp, key("station-1", kKey)));
            EXPECT_EQ(good.transact(request(0)).command, 0);
        }
    }
}

TEST(HartIpV2Faults, StalledHandshakesAndPlainTextEndInTimeWhileOthersAreServed) {
    SecureServer s(false, 300);
    // A handshake record announced and never sent: dropped after the handshake time, while a
    // proper client is served meanwhile.
    std::chrono::milliseconds stalled{};
    // Runs on its own thread because closedAfter blocks until the server drops the connection.
    std::thread staller([&] { stalled = closedAfter(s.port(), {0x16, 0x03, 0x01, 0x00, 0x40}); });
    // Gives the staller a head start, so its handshake is pending while the proper client is
    // served.
    std::this_thread::sleep_for(50ms);
    {
        hartlink::HartIpClient good("127.0.0.1", s.port(), options(false, key("station-1", kKey)));
        EXPECT_EQ(good.transact(request(0)).command, 0);
    }
    staller.join();
    // At least 200 ms shows the connection was held until about the 300 ms handshake time rather
    // than dropped at once. The 2000 ms bound shows it did end.
    EXPECT_GE(stalled, 200ms);
    EXPECT_LT(stalled, 2000ms);
    ASSERT_TRUE(eventually([&] { return !s.lines().empty(); }));
    EXPECT_NE(s.lines()[0].find("did not finish in time"), std::string::npos) << s.lines()[0];

    // Plain text that is no HART-IP on the TLS port: refused at once.
    EXPECT_LT(closedAfter(s.port(), {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'}), 1000ms);
    // A version 2 header in plain text: refused too (version 2 lives inside TLS only).
    EXPECT_LT(closedAfter(s.port(), {2, 0, 0, 0, 0, 1, 0, 13, 1, 0, 0, 0x75, 0x30}), 1000ms);
    // Every refused connection must have released its session slot.
    EXPECT_TRUE(eventually([&] { return s.server->openSessions() == 0; }));
    hartlink::HartIpClient good("127.0.0.1", s.port(), options(false, key("station-2", kOtherKey)));
    EXPECT_EQ(good.transact(request(0)).command, 0);
}

// A client that asks for a new handshake on its established session, again and again: the
// first attempt ends the connection and its session, with one line in the log.
TEST(HartIpV2Faults, ARenegotiationStormEndsTheConnectionAtTheFirstAttempt) {
    SecureServer s;
    asio::io_context io;
    asio::ssl::context context(asio::ssl::context::tls_client);
    const auto entry = key("station-1", kKey);
    // The library's client setup gives this raw stream station-1's key.
    hartlink::tls::configureClient(context.native_handle(), entry);
    // Clearing this option lets OpenSSL on this side actually send renegotiation requests.
    // Otherwise the client would refuse locally and the server would never see one.
    SSL_CTX_clear_options(context.native_handle(), SSL_OP_NO_RENEGOTIATION);
    asio::ssl::stream<asio::ip::tcp::socket> stream(io, context);
    stream.lowest_layer().connect({asio::ip::make_address("127.0.0.1"), s.port()});
    stream.handshake(asio::ssl::stream_base::client);
    const Bytes initiate{2, 0, 0, 0, 0, 1, 0, 13, 1, 0, 0, 0x75, 0x30};
    asio::write(stream, asio::buffer(initiate));
    std::array<std::uint8_t, 13> answer{};
    // Reads exactly 13 bytes, the size of the answer the test expects to its initiate.
    asio::read(stream, asio::buffer(answer));
    EXPECT_EQ(answer[1], 1); // a response: the session is open
    EXPECT_EQ(s.server->openSessions(), 1u);

    const auto start = std::chrono::steady_clock::now();
    int attempts = 0;
    asio::error_code ec;
    // Up to 100 attempts, stopping at the first error. An attempts count of 1 proves the server
    // ended the connection on the first try.
    while (!ec && attempts < 100) {
        ++attempts;
        SSL_renegotiate(stream.native_handle());
        stream.handshake(asio::ssl::stream_base::client, ec);
    }
    EXPECT_TRUE(ec);
    EXPECT_EQ(attempts, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    ASSERT_TRUE(eventually([&] { return s.server->openSessions() == 0; }));
    const auto lines = s.lines();
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("renegotiation refused (identity 'station-1')"), std::string::npos)
        << lines[0];
    // The session ended by the refusal is recorded as aborted, not closed.
    EXPECT_EQ(s.server->auditLog().records().at(0).status, status::kAborted);
    hartlink::HartIpClient good("127.0.0.1", s.port(), options(false, entry));
    EXPECT_EQ(good.transact(request(0)).command, 0);
}

TEST(HartIpV2, UrlsAndTheDeviceUrlConnection) {
    // hartips means TLS over TCP; with no port given, the default HART-IP port is used.
    const auto tls = hartlink::parseDeviceUrl("hartips://gw.local?poll=2");
    EXPECT_TRUE(tls.secure);
    EXPECT_EQ(tls.transport, hartlink::DeviceUrl::Transport::HartIpTcp);
    EXPECT_EQ(tls.port, hartip::kDefaultPort);
    // The +udp suffix selects DTLS; the bracketed IPv6 host and explicit port are parsed too.
    const auto dtls = hartlink::parseDeviceUrl("hartips+udp://[::1]:20004");
    EXPECT_TRUE(dtls.secure);
    EXPECT_EQ(dtls.transport, hartlink::DeviceUrl::Transport::HartIpUdp);
    EXPECT_FALSE(hartlink::parseDeviceUrl("hartip://h").secure);

    SecureServer s;
    auto url = hartlink::parseDeviceUrl("hartips+udp://127.0.0.1:" + std::to_string(s.port()));
    // The key file and identity set on the URL are what connect uses for the pre-shared key.
    url.keyFile = writeKeyFile("station-2 " + kOtherKey + "\n");
    url.identity = "station-2";
    const auto channel = hartlink::connect(url);
    EXPECT_EQ(channel->transact(request(0)).command, 0);
    // A key file readable by others is refused here too, reported as a LinkError.
    url.keyFile = writeKeyFile("station-2 " + kOtherKey + "\n", 0604);
    EXPECT_THROW((void)hartlink::connect(url), hartlink::LinkError);
}

} // namespace
