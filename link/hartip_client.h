// The master's side of HART-IP over TCP or UDP: opens a session, carries each request frame
// in a token-passing PDU with a fresh sequence number and waits for the response with the
// same number; closes the session when destroyed. With a pre-shared key it speaks version 2
// inside TLS or DTLS, which adds Direct PDU and Read Audit Log.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "link/audit_log.h"
#include "link/channel.h"
#include "link/hartip.h"
#include "link/psk.h"
#include "link/reply.h"

namespace hartlink {

struct HartIpClientOptions {
    bool udp = false;
    std::chrono::milliseconds timeout{2000}; // connecting, and each reply
    RetryPolicy retry{};                     // timeouts, garbled or busy replies
    std::uint32_t inactivityMs = 60000;      // asked of the server at session initiate
    std::uint8_t hostType = 1;               // 1 primary, 0 secondary
    // Version 2: the session runs inside TLS (TCP) or DTLS (UDP) with this identity and key.
    std::optional<PskEntry> psk;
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
    // Version 2 only: commands for the server's own device in one message, and the server's
    // record of sessions (records `start`, `start`+1, ..., as many as fit one answer).
    hartip::DirectPdu direct(const hartip::DirectPdu& request);
    AuditLogPage readAuditLog(std::uint8_t start, std::uint8_t count);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace hartlink
