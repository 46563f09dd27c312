// The simulate verb: serves simulated Tessaro transmitters on HART-IP (TCP and UDP; with a key
// file version 2 over TLS and DTLS) and, if asked, on a serial port, until Ctrl-C, SIGTERM or
// --for seconds. --state keeps the first device's state and the HART-IP audit log.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace tool {

class Verbs;

class SimulateVerb {
  public:
    explicit SimulateVerb(Verbs& verbs);
    // Serves when the verb was given; nothing otherwise.
    std::optional<int> dispatch();

  private:
    int serve();

    CLI::App* command_ = nullptr;
    std::string listen_ = "127.0.0.1:5094";
    std::string serial_;
    std::string capture_;
    std::string state_;
    std::string pskFile_;
    bool allowInsecure_ = false;
    int devices_ = 1;
    double seconds_ = 0;
    bool noHartIp_ = false;
};

} // namespace tool
