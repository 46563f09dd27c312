// Opening a connection to a transmitter from a device URL:
//   hartip://HOST[:PORT][?OPTIONS]       HART-IP over TCP (port 5094 unless given)
//   hartip+udp://HOST[:PORT][?OPTIONS]   HART-IP over UDP
//   hartips://HOST[:PORT][?OPTIONS]      HART-IP version 2 over TLS (a pre-shared key)
//   hartips+udp://HOST[:PORT][?OPTIONS]  HART-IP version 2 over DTLS
//   serial:PATH[?OPTIONS]                a HART modem on a serial port
//   sim[?OPTIONS]                        the simulated transmitter in the same process
// HOST is a name, an IPv4 address or a bracketed IPv6 address ([::1]). OPTIONS are
// NAME=VALUE pairs joined by '&':
//   poll=N          the device at polling address N (0..63; the default is 0)
//   long=HHHHHHHHHH the device with this unique (long) address, ten hex digits
//   timeout=MS      reply timeout in milliseconds
//   retries=N       further tries after a timeout, garbled reply or busy answer
//   rts=1           (serial) key RTS while sending, for modems that need it
// The simulated transmitter is parsed here but opened by the tool (the link does not know
// the device); connect() refuses it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/channel.h"
#include "link/psk.h"

namespace hartlink {

struct DeviceUrl {
    enum class Transport { HartIpTcp, HartIpUdp, Serial, Simulated };
    Transport transport = Transport::HartIpTcp;
    std::string host;       // HART-IP
    std::uint16_t port = 0; // HART-IP
    std::string path;       // serial
    bool rts = false;       // serial
    hart::Address address = hart::Address::shortForm(0);
    bool addressGiven = false; // poll= or long= was in the URL
    std::optional<std::chrono::milliseconds> timeout;
    std::optional<int> retries;
    bool secure = false; // hartips: version 2 with a pre-shared key
    // For a secure URL, set by the caller (never part of the URL): the key file and the
    // identity to use; without a file the key comes from the environment (kKeyVariable).
    std::string keyFile;
    std::string identity;
};

// Throws LinkError naming what is wrong with the URL.
DeviceUrl parseDeviceUrl(std::string_view url);

// The identity and key a client offers: from `keyFile` (the identity named, or its only one),
// else from the environment variable kKeyVariable with `identity`. Throws LinkError naming
// what is missing or wrong, never the key.
PskEntry clientKey(const std::string& keyFile, const std::string& identity);

// Throws LinkError naming what is wrong with the URL or why the connection failed. The
// channel's target() is the device the URL chose.
std::unique_ptr<Channel> connect(std::string_view url);
std::unique_ptr<Channel> connect(const DeviceUrl& url);

} // namespace hartlink
