// A capture of a HART-IP session read back by Wireshark's own HART-IP dissector (tshark): the
// header fields, the frames and the decoded values must be the ones that were sent.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "link/hartip_client.h"
#include "link/hartip_server.h"
#include "test_device.h"

namespace {

using linktest::Bytes;
using linktest::request;

// Runs the command through popen and returns all of its stdout, read in 4096-byte chunks. If popen
// fails the result is empty, which the tshark check at 69 takes to mean tshark is missing.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        // fread returns 0 at end of stream or on error, which ends the loop. A short read still
        // appends exactly n bytes.
        while (const auto n = std::fread(chunk.data(), 1, chunk.size(), p)) {
            out.append(chunk.data(), n);
        }
        ::pclose(p);
    }
    return out;
}

// Splits with getline on one delimiter. Empty fields between two delimiters are kept, so columns
// keep their positions. A trailing delimiter yields no empty last field, and an empty line yields
// no fields at all.
std::vector<std::string> split(const std::string& line, char by) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, by);) {
        out.push_back(field);
    }
    return out;
}

// Fields tshark prints per packet, in this order.
const char* const kFields[] = {
    "hart_ip.message_type",
    "hart_ip.message_id",
    "hart_ip.transaction_id",
    "hart_ip.msg_length",
    "hart_ip.pt.command",
    "hart_ip.pt.response_code",
    "hart_ip.pt.rsp.device_id",
    "hart_ip.pt.rsp.pv",
    "hart_ip.pt.rsp.pv_loop_current",
    "hart_ip.pt.rsp.tag",
    "hart_ip.pt.rsp.message",
    "hart_ip.pt.rsp.pv_upper_range_value",
    "hart_ip.pt.rsp.final_assembly_number",
    "hart_ip.session_init.inactivity_close_timer",
    "hart_ip.pt.rsp.expanded_device_type",
    "hart_ip.pt.rsp.pv_percent_range",
    "hart_ip.pt.rsp.sv",
    "hart_ip.pt.rsp.descriptor",
    "hart_ip.pt.rsp.pv_damping_value",
};

// The parameter picks the transport: false runs the session over TCP, true over UDP, as the names
// given at 149 show.
class Capture : public ::testing::TestWithParam<bool> {};

TEST_P(Capture, TsharkReadsTheSessionAsSent) {
    const bool udp = GetParam();
    ASSERT_FALSE(run("command -v tshark").empty()) << "tshark is needed (scripts/setup.sh)";
    // The process id and the transport in the file name keep the TCP and UDP runs, and parallel
    // test processes, from writing the same capture.
    const auto file = std::filesystem::temp_directory_path() /
                      ("hartip-" + std::to_string(::getpid()) + (udp ? "-udp" : "-tcp") + ".pcap");
    {
        // This scope destroys the client and the server before tshark reads the file at 98.
        linktest::TestDevice device;
        hartlink::HartIpServerOptions options;
        options.port = 0; // on any port; the capture shows the HART-IP port
        options.capturePath = file.string();
        hartlink::HartIpServer server(std::ref(device), options);
        server.start();
        hartlink::HartIpClientOptions o;
        o.udp = udp;
        // Both packets with message id 0, the request and its response, must carry this 45000 ms
        // timer for the check at 130.
        o.inactivityMs = 45000;
        hartlink::HartIpClient client("127.0.0.1", udp ? server.udpPort() : server.tcpPort(), o);
        for (const std::uint8_t command : {0, 1, 2, 3}) {
            client.transact(request(command));
        }
        const auto longAddress = hart::Address::longForm(device.unique());
        // Command 11 carries the tag "PT-101" packed into 6 bytes. The checks at 131 and 136 show
        // that the device answers it with response code 0 and its device id.
        client.transact(request(11, hart::Address::longForm({}), linktest::packAscii("PT-101", 6)));
        for (const std::uint8_t command : {12, 13, 15, 16}) {
            client.transact(request(command, longAddress));
        }
        // The body for command 18 is the 6-byte packed tag, the 12-byte packed descriptor and the
        // three bytes 1, 2, 125, which make 21 bytes. The tag and descriptor come back in the
        // command 13 read at 96, and the three bytes in the final assembly number checked at 146.
        auto write = linktest::packAscii("FT-202", 6);
        const auto descriptor = linktest::packAscii("WRITTEN", 12);
        write.insert(write.end(), descriptor.begin(), descriptor.end());
        write.insert(write.end(), {1, 2, 125});
        client.transact(request(18, longAddress, write));
        // replies keeps only the last reply to each command, so replies[13] is this read after the
        // write, not the one at 89.
        client.transact(request(13, longAddress));
    }
    // -Y hart_ip keeps only packets the dissector decodes. -T fields prints one line per packet
    // with the kFields values, separated by tabs.
    std::string command = "tshark -n -r " + file.string() + " -Y hart_ip -T fields -E separator=/t";
    for (const auto* f : kFields) {
        command += std::string(" -e ") + f;
    }
    // stderr is merged in so that tshark's own complaints reach the message printed at 129.
    const auto lines = split(run(command + " 2>&1"), '\n');
    // The capture is removed before any assertion, so a failing run does not leave it behind.
    std::filesystem::remove(file);

    // Responses by command: field name -> value.
    std::map<int, std::map<std::string, std::string>> replies;
    std::vector<std::string> sessionTimers;
    int requests = 0;
    for (const auto& line : lines) {
        auto cells = split(line, '\t');
        // split drops trailing empty cells, so resize brings back the missing columns as empty
        // strings and every kFields name gets a value.
        cells.resize(std::size(kFields));
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Packed-ASCII texts arrive padded with blanks.
            row[kFields[i]] = cells[i].substr(0, cells[i].find_last_not_of(' ') + 1);
        }
        // In the header test, message id 0 encodes SessionInitiate, so this collects the timer of
        // each session-initiate packet.
        if (row["hart_ip.message_id"] == "0") {
            sessionTimers.push_back(row["hart_ip.session_init.inactivity_close_timer"]);
        }
        if (row["hart_ip.message_id"] != "3") {
            continue;
        }
        // Rows with type 0 are counted as requests; every other row with message id 3 is stored as
        // a reply.
        if (row["hart_ip.message_type"] == "0") {
            ++requests;
            continue;
        }
        // stoi throws if a reply row has no command value.
        replies[std::stoi(row["hart_ip.pt.command"])] = row;
    }
    // 11 is the number of transact calls: 4 at 83, 1 at 87, 4 at 88, then one each at 95 and 96.
    // tshark is run again to show what it printed.
    ASSERT_EQ(requests, 11) << "tshark printed:\n" << run(command + " 2>&1");
    // Two entries: the session-initiate request and its response.
    EXPECT_EQ(sessionTimers, (std::vector<std::string>{"45000", "45000"}));
    for (const int c : {0, 1, 2, 3, 11, 12, 13, 15, 16, 18}) {
        EXPECT_EQ(replies[c]["hart_ip.pt.response_code"], "0") << c;
    }
    EXPECT_EQ(replies[0]["hart_ip.pt.rsp.device_id"], "123456");
    EXPECT_EQ(replies[0]["hart_ip.pt.rsp.expanded_device_type"], "0xe123");
    EXPECT_EQ(replies[11]["hart_ip.pt.rsp.device_id"], "123456");
    EXPECT_EQ(replies[1]["hart_ip.pt.rsp.pv"], "101.325");
    EXPECT_EQ(replies[2]["hart_ip.pt.rsp.pv_loop_current"], "12.5");
    EXPECT_EQ(replies[2]["hart_ip.pt.rsp.pv_percent_range"], "53.125");
    EXPECT_EQ(replies[3]["hart_ip.pt.rsp.sv"], "23.5");
    EXPECT_EQ(replies[12]["hart_ip.pt.rsp.message"], "HELLO FROM THE BENCH");
    EXPECT_EQ(replies[13]["hart_ip.pt.rsp.tag"], "FT-202"); // the last read, after the write
    EXPECT_EQ(replies[13]["hart_ip.pt.rsp.descriptor"], "WRITTEN");
    EXPECT_EQ(replies[15]["hart_ip.pt.rsp.pv_upper_range_value"], "200");
    EXPECT_EQ(replies[15]["hart_ip.pt.rsp.pv_damping_value"], "0.4");
    // The final assembly number is printed from the bytes 1, 2 and 3 written by command 18.
    EXPECT_EQ(replies[16]["hart_ip.pt.rsp.final_assembly_number"], "010203");
}

INSTANTIATE_TEST_SUITE_P(HartIp, Capture, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Udp" : "Tcp"; });

} // namespace
