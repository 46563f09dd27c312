// `tessaro-dd simulate --psk-file` as a user runs it: a key file others may read is refused
// with the reason, the tool's verbs are served over TLS and DTLS (a plain-text one is not),
// and the audit log of the sessions survives a restart in --state.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

    auto second = simulate(args, 4, (dir / "second.log").string());
    {
        auto client = connectWhenUp(port, false);
        // The tool's verbs over both transports; the key from the file or the environment.
        const std::string where = "127.0.0.1:" + std::to_string(port);
        const std::string tool = std::string("'") + cli::kToolPath + "' ";
        const std::string keyFile = " --psk-file '" + keys.string() + "'";
        const auto out = dir / "verbs.out";
        const auto run = [&](const std::string& line) {
            const int status = std::system((line + " >'" + out.string() + "' 2>&1").c_str());
            return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out)};
        };
        auto [code, text] =
            run(tool + "write descriptor=SECURED --device hartips://" + where + keyFile);
        EXPECT_EQ(code, 0) << text;
        std::tie(code, text) =
            run(tool + "read descriptor --device hartips+udp://" + where + keyFile);
        EXPECT_EQ(code, 0) << text;
        EXPECT_NE(text.find("SECURED"), std::string::npos) << text;
        std::tie(code, text) =
            run("TESSARO_HARTIP_PSK=" + kSimKey + " " + tool + "identity --device hartips://" +
                where + " --psk-identity operator");
        EXPECT_EQ(code, 0) << text;
        EXPECT_EQ(text.find(kSimKey), std::string::npos) << text;
        std::tie(code, text) = run(tool + "read tag --device hartip://" + where);
        EXPECT_EQ(code, 1) << text;
        EXPECT_NE(text.find("accepts only HART-IP version 2"), std::string::npos) << text;
        // Records 0 and 1: the sessions before the restart, closed; then this one (open), the
        // verbs' three and the refused plain-text one. (connectWhenUp may have had to try
        // again while the simulator started, which leaves no session.)
        const auto page = client.readAuditLog(0, 3);
        ASSERT_EQ(page.records.size(), 3u);
        const auto& earlier = page.records[0];
        EXPECT_GT(earlier.disconnectMicros, earlier.connectMicros);
        EXPECT_EQ(earlier.requests, 1u);
        EXPECT_EQ(page.records[2].disconnectMicros, 0);
        const auto verbs = client.readAuditLog(3, 4).records;
        ASSERT_EQ(verbs.size(), 4u);
        EXPECT_EQ(verbs[0].status, hartlink::session_status::kWritesOccurred); // the write
        EXPECT_EQ(verbs[1].status & hartlink::session_status::kWritesOccurred, 0);
        EXPECT_EQ(verbs[3].status,
                  hartlink::session_status::kBadInitiate | hartlink::session_status::kInsecure);
    }
    second.join();
    EXPECT_NE(slurp(dir / "second.log").find("version 1 refused"), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
