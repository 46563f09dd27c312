// A capture file of HART-IP traffic that packet analysers read: the classic pcap format with
// synthetic Ethernet, IPv4 and TCP or UDP headers around each message. TCP streams get a
// handshake, consistent sequence numbers and a close, so that analysers follow them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <tuple>

namespace hartlink {

class PcapWriter {
  public:
    struct Endpoint {
        std::array<std::uint8_t, 4> ip{127, 0, 0, 1};
        std::uint16_t port = 0;
    };

    // Creates (truncates) the file; throws LinkError when it cannot.
    explicit PcapWriter(const std::string& path);
    ~PcapWriter();
    PcapWriter(const PcapWriter&) = delete;
    PcapWriter& operator=(const PcapWriter&) = delete;

    void tcpOpen(const Endpoint& client, const Endpoint& server);
    void tcpData(const Endpoint& from, const Endpoint& to, std::span<const std::uint8_t> bytes);
    void tcpClose(const Endpoint& client, const Endpoint& server);
    void udp(const Endpoint& from, const Endpoint& to, std::span<const std::uint8_t> bytes);

  private:
    using Direction = std::tuple<std::uint32_t, std::uint16_t, std::uint32_t, std::uint16_t>;
    std::uint32_t& nextSequence(const Endpoint& from, const Endpoint& to);
    void tcp(const Endpoint& from, const Endpoint& to, std::uint8_t flags,
             std::span<const std::uint8_t> payload);
    void packet(const Endpoint& from, const Endpoint& to, std::uint8_t protocol,
                std::span<const std::uint8_t> transport);

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::map<Direction, std::uint32_t> sequences_;
    std::uint16_t ipId_ = 1;
};

} // namespace hartlink
