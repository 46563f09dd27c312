// Serial HART: a modem on a serial port at 1200 baud, 8 data bits, odd parity, 1 stop bit.
// The master's channel sends preambles and the request (keying RTS while sending where the
// modem needs it), then reads the reply within the reply timeout, each byte within the gap
// timeout. The device side serves a Responder on a port (the simulated transmitter on a
// pseudo-terminal).
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

#include "link/channel.h"
#include "link/reply.h"

namespace hartlink {

struct SerialOptions {
    bool rts = false;                             // key RTS while sending
    std::chrono::milliseconds replyTimeout{1000}; // until the reply's first byte
    std::chrono::milliseconds gapTimeout{100};    // between two bytes of one frame
    RetryPolicy retry{};
    int preambles = hart::kDefaultPreambles;
};

class SerialChannel : public Channel {
  public:
    // Opens and sets up the port; throws LinkError naming the port and the fault.
    SerialChannel(const std::string& path, SerialOptions options = {});
    ~SerialChannel() override;

    hart::Frame transact(const hart::Frame& request) override;
    void setRequestPreambles(int count) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct SerialServeOptions {
    int responsePreambles = hart::kDefaultPreambles;
    std::chrono::milliseconds gapTimeout{100};
};

// Answers every request frame read on `path` that the responder takes, until `stop`.
// Throws LinkError when the port cannot be opened.
void serveSerial(const std::string& path, const Responder& responder, SerialServeOptions options,
                 const std::stop_token& stop);

} // namespace hartlink
