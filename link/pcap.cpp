/*
 * Writes a classic pcap capture. The constructor writes the global header, and each public call
 * (tcpOpen, tcpData, tcpClose, udp) takes the mutex and builds a TCP or UDP header. tcp() and
 * udp() then hand it to packet(), which wraps it in Ethernet and IPv4 headers and appends one
 * timestamped record, flushing every time. sequences_ keeps the next sequence number for each
 * direction of each TCP endpoint pair, so the handshake, data and close segments of one connection
 * acknowledge each other consistently.
 */
#include "link/pcap.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "link/channel.h"

namespace hartlink {
namespace {

// Written in host byte order, so a reader can tell from this value the byte order of every header
// field that follows.
constexpr std::uint32_t kMagic = 0xA1B2C3D4;
constexpr std::uint32_t kLinkTypeEthernet = 1;
constexpr std::uint8_t kTcp = 6;
constexpr std::uint8_t kUdp = 17;
constexpr std::uint8_t kFin = 0x01;
constexpr std::uint8_t kSyn = 0x02;
constexpr std::uint8_t kPush = 0x08;
constexpr std::uint8_t kAck = 0x10;

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits most significant byte first (network order), dropping any higher bits;
// 0x13E6 gives 0x13 then 0xE6.
void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put32(Bytes& out, std::uint32_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

// Host byte order, as the pcap headers are written.
template <typename T> void putNative(std::FILE* f, T v) {
    // Copies the value's in-memory bytes, so the file's headers come out in host byte order.
    std::fwrite(&v, sizeof v, 1, f);
}

// ip[0] is the most significant byte: {127, 0, 0, 1} gives 0x7F000001.
std::uint32_t ipOf(const PcapWriter::Endpoint& e) {
    return (std::uint32_t{e.ip[0]} << 24) | (std::uint32_t{e.ip[1]} << 16) |
           (std::uint32_t{e.ip[2]} << 8) | e.ip[3];
}

// The Internet checksum over `bytes`, starting from `sum`.
std::uint16_t checksum(std::span<const std::uint8_t> bytes, std::uint32_t sum = 0) {
    // Adds big-endian 16-bit words; an odd last byte is padded with a zero low byte, so {0x12,
    // 0x34, 0x56} adds 0x1234 and 0x5600.
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        sum +=
            static_cast<std::uint32_t>(bytes[i] << 8) | (i + 1 < bytes.size() ? bytes[i + 1] : 0u);
    }
    // Folds the carries back into 16 bits, e.g. 0x1ABCD becomes 0xABCD + 0x1 = 0xABCE.
    while ((sum >> 16) != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<std::uint16_t>(~sum);
}

// The TCP/UDP pseudo-header: both addresses as 16-bit halves, the protocol and the transport
// segment's length, left unfolded for checksum() to fold.
std::uint32_t pseudoHeaderSum(std::uint32_t src, std::uint32_t dst, std::uint8_t protocol,
                              std::size_t length) {
    return (src >> 16) + (src & 0xFFFF) + (dst >> 16) + (dst & 0xFFFF) + protocol +
           static_cast<std::uint32_t>(length);
}

} // namespace

// "wb" truncates an existing file, so each writer starts a fresh capture.
PcapWriter::PcapWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) {
        throw LinkError("cannot write capture file '" + path + "': " + std::strerror(errno));
    }
    putNative<std::uint32_t>(file_, kMagic);
    putNative<std::uint16_t>(file_, 2); // version 2.4
    putNative<std::uint16_t>(file_, 4);
    putNative<std::int32_t>(file_, 0);  // time zone
    putNative<std::uint32_t>(file_, 0); // accuracy
    // Snapshot length, the largest captured packet the header announces.
    putNative<std::uint32_t>(file_, 65535);
    putNative<std::uint32_t>(file_, kLinkTypeEthernet);
    // Flushed at once so the header is on disk before any record and the file can be opened while
    // capturing.
    std::fflush(file_);
}

PcapWriter::~PcapWriter() {
    std::fclose(file_);
}

// Returns a reference into the map; std::map keeps references valid across later inserts, so tcp()
// can hold both directions at once. A new direction starts at 1000 + 1000 × the map's size after
// the insert: on an empty map the client direction gets 2000 and the server direction 3000.
std::uint32_t& PcapWriter::nextSequence(const Endpoint& from, const Endpoint& to) {
    const auto [it, fresh] =
        sequences_.try_emplace(Direction{ipOf(from), from.port, ipOf(to), to.port}, 0);
    if (fresh) {
        it->second = 1000 + 1000 * static_cast<std::uint32_t>(sequences_.size());
    }
    return it->second;
}

void PcapWriter::tcpOpen(const Endpoint& client, const Endpoint& server) {
    const std::lock_guard lock(mutex_);
    // Forgets both directions first, so a new connection on the same address and port pair starts
    // from new initial numbers.
    sequences_.erase(Direction{ipOf(client), client.port, ipOf(server), server.port});
    sequences_.erase(Direction{ipOf(server), server.port, ipOf(client), client.port});
    // With client 2000 and server 3000: SYN seq 2000 ack 0; SYN-ACK seq 3000 ack 2001; ACK seq
    // 2001 ack 3001.
    tcp(client, server, kSyn, {});
    tcp(server, client, kSyn | kAck, {});
    tcp(client, server, kAck, {});
}

void PcapWriter::tcpData(const Endpoint& from, const Endpoint& to,
                         std::span<const std::uint8_t> bytes) {
    const std::lock_guard lock(mutex_);
    tcp(from, to, kPush | kAck, bytes);
}

void PcapWriter::tcpClose(const Endpoint& client, const Endpoint& server) {
    const std::lock_guard lock(mutex_);
    // Each FIN takes one sequence number, so the final ACK acknowledges the client's FIN.
    tcp(server, client, kFin | kAck, {});
    tcp(client, server, kFin | kAck, {});
    tcp(server, client, kAck, {});
}

void PcapWriter::udp(const Endpoint& from, const Endpoint& to,
                     std::span<const std::uint8_t> bytes) {
    const std::lock_guard lock(mutex_);
    Bytes d;
    put16(d, from.port);
    put16(d, to.port);
    // The UDP length counts the 8-byte header plus the payload.
    put16(d, static_cast<std::uint32_t>(8 + bytes.size()));
    put16(d, 0); // checksum filled below
    d.insert(d.end(), bytes.begin(), bytes.end());
    // The sum covers the header with a zero checksum field, the payload and the pseudo-header; it
    // is then stored at bytes 6 and 7.
    const auto sum = checksum(d, pseudoHeaderSum(ipOf(from), ipOf(to), kUdp, d.size()));
    d[6] = static_cast<std::uint8_t>(sum >> 8);
    d[7] = static_cast<std::uint8_t>(sum);
    packet(from, to, kUdp, d);
}

void PcapWriter::tcp(const Endpoint& from, const Endpoint& to, std::uint8_t flags,
                     std::span<const std::uint8_t> payload) {
    auto& seq = nextSequence(from, to);
    // The peer's next number is how far this side has received, so it becomes the acknowledgement
    // number.
    auto& peer = nextSequence(to, from);
    Bytes t;
    put16(t, from.port);
    put16(t, to.port);
    put32(t, seq);
    put32(t, (flags & kAck) != 0 ? peer : 0);
    // Data offset of 5 32-bit words (20 bytes), which puts the checksum at bytes 16 and 17.
    t.push_back(5 << 4); // header length, no options
    t.push_back(flags);
    put16(t, 65535); // window
    put16(t, 0);     // checksum filled below
    put16(t, 0);     // urgent pointer
    t.insert(t.end(), payload.begin(), payload.end());
    const auto sum = checksum(t, pseudoHeaderSum(ipOf(from), ipOf(to), kTcp, t.size()));
    t[16] = static_cast<std::uint8_t>(sum >> 8);
    t[17] = static_cast<std::uint8_t>(sum);
    // SYN and FIN take one sequence number each.
    seq += static_cast<std::uint32_t>(payload.size()) + ((flags & (kSyn | kFin)) != 0 ? 1 : 0);
    packet(from, to, kTcp, t);
}

void PcapWriter::packet(const Endpoint& from, const Endpoint& to, std::uint8_t protocol,
                        std::span<const std::uint8_t> transport) {
    Bytes p;
    // Ethernet: locally administered addresses made from the IPv4 addresses.
    const std::uint8_t macFrom[] = {0x02, 0x00, from.ip[0], from.ip[1], from.ip[2], from.ip[3]};
    const std::uint8_t macTo[] = {0x02, 0x00, to.ip[0], to.ip[1], to.ip[2], to.ip[3]};
    // Ethernet puts the destination address before the source.
    p.insert(p.end(), std::begin(macTo), std::end(macTo));
    p.insert(p.end(), std::begin(macFrom), std::end(macFrom));
    put16(p, 0x0800);
    const std::size_t ipAt = p.size();
    // IPv4 version 4 with a 5-word (20-byte) header, then type of service 0.
    p.push_back(0x45);
    p.push_back(0);
    put16(p, static_cast<std::uint32_t>(20 + transport.size()));
    // One identification per packet, wrapping from 65535 to 0.
    put16(p, ipId_++);
    put16(p, 0x4000); // don't fragment
    p.push_back(64);  // time to live
    p.push_back(protocol);
    put16(p, 0);
    put32(p, ipOf(from));
    put32(p, ipOf(to));
    // The IPv4 checksum covers only the 20 header bytes, computed with its field (offset 10) still
    // zero.
    const auto sum = checksum(std::span(p).subspan(ipAt, 20));
    p[ipAt + 10] = static_cast<std::uint8_t>(sum >> 8);
    p[ipAt + 11] = static_cast<std::uint8_t>(sum);
    p.insert(p.end(), transport.begin(), transport.end());

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    // Seconds and microseconds since the epoch; the seconds are cut to 32 bits.
    putNative<std::uint32_t>(file_, static_cast<std::uint32_t>(us / 1000000));
    putNative<std::uint32_t>(file_, static_cast<std::uint32_t>(us % 1000000));
    // Captured and original lengths are equal: the whole packet is recorded.
    putNative<std::uint32_t>(file_, static_cast<std::uint32_t>(p.size()));
    putNative<std::uint32_t>(file_, static_cast<std::uint32_t>(p.size()));
    std::fwrite(p.data(), 1, p.size(), file_);
    std::fflush(file_);
}

} // namespace hartlink
