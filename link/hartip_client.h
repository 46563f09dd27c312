// The master's side of HART-IP over TCP or UDP: opens a session, carries each request frame
// in a token-passing PDU with a fresh sequence number and waits for the response with the
// same number; closes the session when destroyed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "link/channel.h"
#include "link/hartip.h"
#include "link/reply.h"

namespace hartlink {

struct HartIpClientOptions {
    bool udp = false;
    std::chrono::milliseconds timeout{2000}; // connecting, and each reply
    RetryPolicy retry{};                     // timeouts, garbled or busy replies
    std::uint32_t inactivityMs = 60000;      // asked of the server at session initiate
    std::uint8_t hostType = 1;               // 1 primary, 0 secondary
};

class HartIpClient : public Channel {
  public:
    // Connects and opens the session; throws LinkError naming the host and the fault.
    HartIpClient(const std::string& host, std::uint16_t port, HartIpClientOptions options = {});
    ~HartIpClient() override;

    hart::Frame transact(const hart::Frame& request) override;
    // Keeps an idle session open (the server closes it after the inactivity timer).
    void keepAlive();
    // The inactivity timer the server granted.
    [[nodiscard]] std::uint32_t grantedInactivityMs() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace hartlink
