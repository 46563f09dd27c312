// An independent check of the TLS session: the bytes on the wire between a version 2 client
// and server, captured by a relay between them, are read by Wireshark's TLS and HART-IP
// dissectors (tshark) given the pre-shared key: every message decrypts to well-formed HART-IP
// of version 2, nothing is malformed, and without the key nothing of it can be read. Skipped
// where tshark is not installed.
#include <gtest/gtest.h>

#include <array>
#include <asio.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "link/hartip_client.h"
#include "link/hartip_server.h"
#include "link/pcap.h"
#include "test_device.h"

namespace {

using linktest::request;

const std::string kPskHex = "0123456789abcdef0123456789abcdef";

std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        while (const auto n = std::fread(chunk.data(), 1, chunk.size(), p)) {
            out.append(chunk.data(), n);
        }
        ::pclose(p);
    }
    return out;
}

// Accepts one connection, connects it to `port` and copies both ways, writing every chunk into
// the capture as it passes (the server shown on the HART-IP port).
class Relay {
  public:
    Relay(std::uint16_t port, hartlink::PcapWriter& capture)
        : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}), capture_(capture) {
        thread_ = std::thread([this, port] {
            auto client = acceptor_.accept();
            asio::ip::tcp::socket server(io_);
            server.connect({asio::ip::make_address("127.0.0.1"), port});
            hartlink::PcapWriter::Endpoint c;
            c.port = client.remote_endpoint().port();
            hartlink::PcapWriter::Endpoint s;
            s.port = 5094;
            capture_.tcpOpen(c, s);
            std::thread back([&] { pump(server, client, s, c); });
            pump(client, server, c, s);
            back.join();
            capture_.tcpClose(c, s);
        });
    }
    ~Relay() { thread_.join(); }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;
    [[nodiscard]] std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  private:
    void pump(asio::ip::tcp::socket& from, asio::ip::tcp::socket& to,
              const hartlink::PcapWriter::Endpoint& f, const hartlink::PcapWriter::Endpoint& t) {
        std::array<std::uint8_t, 4096> buffer{};
        asio::error_code ec;
        for (;;) {
            const auto n = from.read_some(asio::buffer(buffer), ec);
            if (ec) {
                to.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
                return;
            }
            capture_.tcpData(f, t, std::span(buffer).first(n));
            asio::write(to, asio::buffer(buffer.data(), n), ec);
        }
    }

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    hartlink::PcapWriter& capture_;
    std::thread thread_;
};

TEST(HartIpV2Capture, TsharkDecryptsTheSessionWithThePreSharedKey) {
    if (shell("command -v tshark").empty()) {
        GTEST_SKIP() << "tshark is not installed (scripts/setup.sh installs it)";
    }
    if (shell("tshark -v 2>/dev/null").find("with Lua") == std::string::npos) {
        GTEST_SKIP() << "this tshark has no Lua, which the check needs";
    }
    const auto file = std::filesystem::temp_directory_path() /
                      ("hartips-" + std::to_string(::getpid()) + ".pcap");
    {
        linktest::TestDevice device;
        hartlink::HartIpServerOptions options;
        options.port = 0;
        options.keys = std::make_shared<const hartlink::PskStore>(
            hartlink::PskStore::fromText("bench " + kPskHex + "\n", "test"));
        hartlink::HartIpServer server(std::ref(device), options);
        server.start();
        hartlink::PcapWriter capture(file.string());
        Relay relay(server.tcpPort(), capture);
        hartlink::HartIpClientOptions o;
        o.psk = hartlink::PskEntry{"bench", *hartlink::parseHexKey(kPskHex)};
        hartlink::HartIpClient client("127.0.0.1", relay.port(), o);
        for (const std::uint8_t command : {0, 1, 2, 3}) {
            client.transact(request(command));
        }
    }
    // tshark hands decrypted TLS to the dissector of the TLS port; its HART-IP dissector does not
    // offer itself there, so a line of Lua puts it in that table.
    const auto script =
        std::filesystem::temp_directory_path() / ("hartips-" + std::to_string(::getpid()) + ".lua");
    std::ofstream(script) << "DissectorTable.get('tls.port'):add(5094, "
                             "DissectorTable.get('tcp.port'):get_dissector(5094))\n";
    const std::string read = "tshark -n -r " + file.string() + " -X lua_script:" + script.string() +
                             " -d tcp.port==5094,tls";
    const std::string fields =
        " -T fields -E separator=/t -e hart_ip.version"
        " -e hart_ip.message_id -e hart_ip.message_type -e hart_ip.pt.command";
    const std::string withKey = read + " -o tls.psk:" + kPskHex;
    const auto decrypted = shell(withKey + " -Y hart_ip" + fields + " 2>/dev/null");
    const auto without = shell(read + " -Y hart_ip" + fields + " 2>/dev/null");
    const auto malformed = shell(withKey + " -Y _ws.malformed 2>/dev/null");
    const auto diagnosis = shell(withKey + " 2>&1");
    std::filesystem::remove(file);
    std::filesystem::remove(script);

    // Session initiate, four token-passing PDUs and session close, each asked and answered.
    std::vector<std::string> rows;
    std::stringstream lines(decrypted);
    for (std::string line; std::getline(lines, line);) {
        rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 12u) << decrypted << "\ntshark:\n" << diagnosis;
    int pdus = 0;
    for (const auto& row : rows) {
        EXPECT_EQ(row.rfind("2\t", 0), 0u) << row; // version 2 headers
        pdus += row.find("\t3\t") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(pdus, 8) << decrypted;
    EXPECT_TRUE(without.empty()) << without;
    EXPECT_TRUE(malformed.empty()) << malformed;
}

} // namespace
