// `tessaro-dd simulate --psk-file` as a user runs it: a key file others may read is refused
// with the reason, version 2 clients are served, and the audit log of their sessions survives
// a restart in --state.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <asio.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "link/hartip_client.h"
#include "tests/cli/tool_path.h"

namespace {

using namespace std::chrono_literals;

const std::string kSimKey = "00112233445566778899aabbccddeeff";

std::uint16_t freePort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

// Runs the simulator for `seconds` on a thread; its output goes to `log`.
std::thread simulate(const std::string& args, double seconds, const std::string& log) {
    const std::string command = std::string("timeout 60 '") + cli::kToolPath + "' simulate " +
                                args + " --for " + std::to_string(seconds) + " >'" + log +
                                "' 2>&1 </dev/null";
    return std::thread([command] { (void)std::system(command.c_str()); });
}

hartlink::HartIpClient connectWhenUp(std::uint16_t port, bool udp) {
    hartlink::HartIpClientOptions o;
    o.udp = udp;
    o.timeout = 500ms;
    o.psk = hartlink::PskEntry{"operator", *hartlink::parseHexKey(kSimKey)};
    for (int i = 0;; ++i) {
        try {
            return hartlink::HartIpClient("127.0.0.1", port, o);
        } catch (const hartlink::LinkError&) {
            if (i > 50) {
                throw;
            }
            std::this_thread::sleep_for(100ms);
        }
    }
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SecureSimulate, RefusesAnOpenKeyFileAndKeepsTheAuditLogAcrossRestarts) {
    if (cli::kToolPath == nullptr) {
        GTEST_SKIP() << "tessaro-dd is not built";
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("tessaro-simulate-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto keys = dir / "keys";
    std::ofstream(keys) << "operator " << kSimKey << "\n";
    ::chmod(keys.c_str(), 0644);
    const auto port = freePort();
    const std::string args = "--listen 127.0.0.1:" + std::to_string(port) + " --psk-file '" +
                             keys.string() + "' --state '" + (dir / "state.json").string() + "'";

    simulate(args, 1, (dir / "refused.log").string()).join();
    EXPECT_NE(slurp(dir / "refused.log").find("has mode 0644"), std::string::npos)
        << slurp(dir / "refused.log");
    EXPECT_FALSE(std::filesystem::exists(dir / "state.json"));

    ::chmod(keys.c_str(), 0600);
    auto first = simulate(args, 3, (dir / "first.log").string());
    {
        auto tls = connectWhenUp(port, false);
        EXPECT_EQ(tls.transact([] {
                         hart::Frame f;
                         f.command = 0;
                         return f;
                     }())
                      .command,
                  0);
        auto dtls = connectWhenUp(port, true);
        dtls.keepAlive();
    }
    first.join();
    const auto state = slurp(dir / "state.json");
    EXPECT_NE(state.find("hartip_audit_log"), std::string::npos);
    EXPECT_EQ(state.find(kSimKey), std::string::npos); // never a key in the records

    auto second = simulate(args, 2, (dir / "second.log").string());
    {
        auto client = connectWhenUp(port, false);
        const auto page = client.readAuditLog(0, 10);
        // At least the two earlier sessions, closed, and this one, open. (connectWhenUp may
        // have had to try again while the simulator started, which leaves no session.)
        ASSERT_GE(page.records.size(), 3u);
        const auto& earlier = page.records[page.records.size() - 3];
        EXPECT_GT(earlier.disconnectMicros, earlier.connectMicros);
        EXPECT_EQ(earlier.requests, 1u);
        EXPECT_EQ(page.records.back().disconnectMicros, 0);
    }
    second.join();
    EXPECT_NE(slurp(dir / "second.log").find("version 1 refused"), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
