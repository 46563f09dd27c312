// The HART-IP server against clients that send anything: each malformed message gets a NAK
// (or the connection ends where the stream cannot be followed), and proper clients are served
// all the same afterwards.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

#include "link/hartip_client.h"
#include "link/hartip_server.h"
#include "link/io_wait.h"
#include "test_device.h"

namespace {

using linktest::Bytes;
using namespace std::chrono_literals;
namespace hartip = hartlink::hartip;

Bytes header(std::uint8_t version, std::uint8_t type, std::uint8_t id, std::uint16_t byteCount,
             std::uint16_t sequence = 7) {
    return {version,
            type,
            id,
            0,
            static_cast<std::uint8_t>(sequence >> 8),
            static_cast<std::uint8_t>(sequence),
            static_cast<std::uint8_t>(byteCount >> 8),
            static_cast<std::uint8_t>(byteCount)};
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kInitiate = concat(header(1, 0, 0, 13, 1), {1, 0, 0, 0x75, 0x30});
const Bytes kShortInitiate = concat(header(1, 0, 0, 13, 1), {1, 0, 0, 0, 50});

struct ServerAnswer {
    std::optional<hartip::Header> header; // nothing came back
    bool closed = false;                  // the server ended the connection
};

// Sends `bytes` on a fresh TCP connection and reads what comes back within a short time.
ServerAnswer overTcp(std::uint16_t port, const Bytes& prefix, const Bytes& bytes) {
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), port});
    std::array<std::uint8_t, 64> in{};
    if (!prefix.empty()) {
        asio::write(s, asio::buffer(prefix));
        asio::read(s, asio::buffer(in, 8));
        Bytes rest(hartip::decodeHeader(std::span(in).first<8>()).byteCount - 8);
        asio::read(s, asio::buffer(rest));
    }
    asio::write(s, asio::buffer(bytes));
    ServerAnswer out;
    // Wait for the answer with a deadline, then see whether the server closes.
    std::size_t have = 0;
    asio::error_code ec;
    auto readFor = [&](std::chrono::milliseconds t) {
        std::optional<asio::error_code> done;
        s.async_read_some(asio::buffer(in.data() + have, in.size() - have),
                          [&](const asio::error_code& e, std::size_t n) {
                              done = e;
                              have += n;
                          });
        io.restart();
        io.run_for(t);
        if (!done) {
            s.cancel();
            io.restart();
            io.run();
            return false;
        }
        ec = *done;
        return true;
    };
    while (have < 8 && readFor(300ms) && !ec) {
    }
    if (have >= 8) {
        out.header = hartip::decodeHeader(std::span(in).first<8>());
    }
    while (!ec && readFor(100ms)) {
    }
    out.closed = ec == asio::error::eof || ec == asio::error::connection_reset;
    return out;
}

TEST(HartIpServer, AnswersMalformedMessagesWithNaks) {
    linktest::TestDevice device;
    hartlink::HartIpServerOptions options;
    options.port = 0;
    hartlink::HartIpServer server(std::ref(device), options);
    server.start();
    const Bytes pdu = hart::encode(linktest::request(0), 0);
    const Bytes pduBeforeSession =
        concat(header(1, 0, 3, static_cast<std::uint16_t>(8 + pdu.size())), pdu);
    const Bytes shortInitiate = concat(header(1, 0, 0, 10), {1, 0});
    const Bytes unknownHostType = concat(header(1, 0, 0, 13), {7, 0, 0, 1, 0});
    const Bytes garbledFrame = concat(header(1, 0, 3, 12), {0x02, 0x80, 0x00, 0x05});
    const Bytes replyFrame = [] {
        auto f = linktest::request(0);
        f.type = hart::FrameType::Reply;
        const auto b = hart::encode(f, 0);
        return concat(header(1, 0, 3, static_cast<std::uint16_t>(8 + b.size())), b);
    }();
    using hartip::Status;
    struct Case {
        const char* name;
        Bytes bytes;
        Status status;
        bool session; // opened first
        bool closes;
    };
    // clang-format off
    using enum hartip::Status;
    const Case cases[] = {
        {"wrong version",              header(2, 0, 0, 8),    VersionNotSupported,   false, true },
        {"count below the header",     header(1, 0, 2, 3),    TooFewDataBytes,       false, true },
        {"oversized byte count",       header(1, 0, 3, 9000), TooFewDataBytes,       false, true },
        {"unknown message id",         header(1, 0, 9, 8),    MessageNotImplemented, true,  false},
        {"response sent as a request", header(1, 1, 2, 8),    MessageNotImplemented, true,  false},
        {"PDU, no session",            pduBeforeSession,      SessionNotOpen,        false, false},
        {"keep-alive, no session",     header(1, 0, 2, 8),    SessionNotOpen,        false, false},
        {"close, no session",          header(1, 0, 1, 8),    SessionNotOpen,        false, false},
        {"session initiate too short", shortInitiate,         TooFewDataBytes,       false, false},
        {"unknown host type",          unknownHostType,       InvalidSelection,      false, false},
        {"garbled frame in a PDU",     garbledFrame,          TooFewDataBytes,       true,  false},
        {"reply frame in a PDU",       replyFrame,            InvalidSelection,      true,  false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = overTcp(server.tcpPort(), c.session ? kInitiate : Bytes{}, c.bytes);
        ASSERT_TRUE(answer.header);
        EXPECT_EQ(answer.header->type, hartip::MessageType::Nak);
        EXPECT_EQ(answer.header->status, static_cast<std::uint8_t>(c.status));
        EXPECT_EQ(answer.header->sequence, 7);
        EXPECT_EQ(answer.closed, c.closes);
    }
    // A NAK or an error from a client is never answered.
    EXPECT_FALSE(overTcp(server.tcpPort(), kInitiate, header(1, 15, 3, 8)).header);

    // Datagrams: the same rules, one message per datagram.
    asio::io_context io;
    asio::ip::udp::socket u(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
    const asio::ip::udp::endpoint to(asio::ip::make_address("127.0.0.1"), server.udpPort());
    // clang-format off
    const std::pair<Bytes, hartip::Status> datagrams[] = {
        {{1, 0, 0},           TooFewDataBytes},
        {header(1, 0, 2, 12), TooFewDataBytes},
        {header(3, 0, 2, 8),  VersionNotSupported},
        {header(1, 0, 3, 8),  SessionNotOpen},
    };
    // clang-format on
    for (const auto& [bytes, status] : datagrams) {
        u.send_to(asio::buffer(bytes), to);
        std::array<std::uint8_t, 64> in{};
        const auto n = u.receive(asio::buffer(in));
        ASSERT_EQ(n, 8u);
        EXPECT_EQ(in[1], 15);
        EXPECT_EQ(in[3], static_cast<std::uint8_t>(status)) << hart::hex(bytes);
    }
    EXPECT_EQ(server.openSessions(), 0u);
}

// Random bytes in random chunks, over TCP and UDP, from clients that come and go; then a
// proper client is served and no session is left behind once the noisy ones are gone.
TEST(HartIpServer, SurvivesAnyByteStream) {
    linktest::TestDevice device;
    hartlink::HartIpServerOptions options;
    options.port = 0;
    options.minInactivityMs = 50;
    options.connectionIdleMs = 100;
    hartlink::HartIpServer server(std::ref(device), options);
    server.start();
    std::mt19937 random(11); // fixed seed: the same streams every run
    asio::io_context io;
    for (int client = 0; client < 30; ++client) {
        Bytes bytes(std::uniform_int_distribution<std::size_t>(1, 600)(random));
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        if (client % 3 == 0) {
            bytes.insert(bytes.begin(), kShortInitiate.begin(),
                         kShortInitiate.end()); // in a session
        }
        if (client % 2 == 0) {
            asio::ip::tcp::socket s(io);
            s.connect({asio::ip::make_address("127.0.0.1"), server.tcpPort()});
            asio::error_code ec;
            asio::write(s, asio::buffer(bytes), ec); // the server may have closed already
        } else {
            asio::ip::udp::socket u(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
            u.send_to(asio::buffer(bytes), {asio::ip::make_address("127.0.0.1"), server.udpPort()});
        }
    }
    hartlink::HartIpClientOptions o;
    o.timeout = 500ms;
    {
        hartlink::HartIpClient good("127.0.0.1", server.tcpPort(), o);
        EXPECT_EQ(good.transact(linktest::request(0)).bytes[0], 0);
    }
    std::this_thread::sleep_for(300ms); // the noisy sessions time out
    EXPECT_EQ(server.openSessions(), 0u);
}

// While it lives, the process can open no more file descriptors: its limit is lowered to the
// lowest free one.
class NoFreeDescriptors {
  public:
    NoFreeDescriptors() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::open("/dev/null", O_RDONLY);
        ::close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~NoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    NoFreeDescriptors(const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

  private:
    rlimit saved_{};
};

// A server with an open session, and clients whose sockets exist already, so that they can
// connect when no descriptor is left (the server then cannot accept them).
struct StarvedServer {
    explicit StarvedServer(std::chrono::milliseconds acceptRetry) {
        hartlink::HartIpServerOptions options;
        options.port = 0;
        options.udp = false;
        options.acceptRetry = acceptRetry;
        options.log = [this](const std::string& line) {
            const std::lock_guard lock(mutex);
            log.push_back(line);
        };
        server = std::make_unique<hartlink::HartIpServer>(std::ref(device), options);
        server->start();
        hartlink::HartIpClientOptions clientOptions;
        clientOptions.timeout = 2s;
        session =
            std::make_unique<hartlink::HartIpClient>("127.0.0.1", server->tcpPort(), clientOptions);
        for (auto& s : waiting) {
            s.open(asio::ip::tcp::v4());
        }
    }
    void connectWaiting() {
        for (auto& s : waiting) {
            s.connect({asio::ip::make_address("127.0.0.1"), server->tcpPort()});
        }
    }
    // Whether the server answers a session initiate on `s` within `within`.
    bool answers(asio::ip::tcp::socket& s, std::chrono::milliseconds within) {
        asio::write(s, asio::buffer(kInitiate));
        std::array<std::uint8_t, 13> in{};
        const auto r = hartlink::io::runFor(
            io, within, [&](auto handler) { asio::async_read(s, asio::buffer(in), handler); },
            [&] { s.cancel(); });
        return r.finished && !r.error &&
               hartip::decodeHeader(std::span(in).first<8>()).type == hartip::MessageType::Response;
    }
    std::vector<std::string> lines() {
        const std::lock_guard lock(mutex);
        return log;
    }

    linktest::TestDevice device;
    std::mutex mutex;
    std::vector<std::string> log;
    std::unique_ptr<hartlink::HartIpServer> server;
    std::unique_ptr<hartlink::HartIpClient> session;
    asio::io_context io;
    std::array<asio::ip::tcp::socket, 3> waiting{
        asio::ip::tcp::socket(io), asio::ip::tcp::socket(io), asio::ip::tcp::socket(io)};
};

// Out of file descriptors, the server tries to accept again now and then, not in a loop at full
// processor load; it says so once, serves the open session meanwhile, and takes the waiting
// clients once descriptors are there again.
TEST(HartIpServer, WithoutFileDescriptorsPausesAcceptingAndServesOpenSessions) {
    constexpr auto kRetry = 100ms;
    StarvedServer s(kRetry);
    {
        const NoFreeDescriptors limit;
        s.connectWaiting();
        std::this_thread::sleep_for(1s);
        const auto failed = s.server->failedAccepts();
        EXPECT_GE(failed, 2U);              // tried again after each pause
        EXPECT_LE(failed, 1s / kRetry + 2); // and only then
        EXPECT_EQ(s.session->transact(linktest::request(1)).command, 1);
        const auto log = s.lines();
        ASSERT_EQ(log.size(), 1U);
        EXPECT_NE(log[0].find("cannot accept connections (Too many open files)"), std::string::npos)
            << log[0];
    }
    for (auto& w : s.waiting) {
        EXPECT_TRUE(s.answers(w, 5s));
    }
    EXPECT_EQ(s.lines().back(), "HART-IP server: accepting connections again");
}

// A connection that closes frees a descriptor: the server accepts at once, without waiting for
// its pause to end.
TEST(HartIpServer, AcceptsAgainWhenAConnectionCloses) {
    constexpr auto kRetry = 60s;
    StarvedServer s(kRetry);
    const NoFreeDescriptors limit;
    s.connectWaiting();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(s.server->failedAccepts(), 1U);
    s.session.reset(); // closes its session and connection
    EXPECT_TRUE(s.answers(s.waiting[0], 5s));
}

} // namespace
