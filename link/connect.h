// Opening a connection to a transmitter from a device URL:
//   hartip://HOST[:PORT]       HART-IP over TCP (port 5094 unless given)
//   hartip+udp://HOST[:PORT]   HART-IP over UDP
//   serial:PATH[?rts=1]        a HART modem on a serial port
// The in-process simulated transmitter ("sim") is opened by the tool, not here.
#pragma once

#include <memory>
#include <string_view>

#include "link/channel.h"

namespace hartlink {

// Throws LinkError naming what is wrong with the URL or why the connection failed.
std::unique_ptr<Channel> connect(std::string_view url);

} // namespace hartlink
