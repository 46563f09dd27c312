// What a master checks in every reply before handing it on, and the retry rule shared by the
// transports: no reply, a garbled reply, a communication error or a busy answer is tried again
// a few times; anything else is final.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "link/channel.h"

namespace hartlink {

// A failure that another try may cure (timeout, garbled bytes, busy device).
class RetryableError : public LinkError {
  public:
    using LinkError::LinkError;
};

// A busy answer: tried again after a pause.
class DeviceBusy : public RetryableError {
  public:
    using RetryableError::RetryableError;
};

// Response code of a device that cannot take the command now.
inline constexpr std::uint8_t kBusy = 32;
// The first reply byte with its top bit set reports a communication error the device saw.
inline constexpr std::uint8_t kCommunicationError = 0x80;

// Throws LinkError when `reply` is not a slave's answer to `request`: wrong frame type, another
// device's address, another command, no response code and status. Throws RetryableError for
// a busy answer or a communication error the device reports.
void checkReply(const hart::Frame& request, const hart::Frame& reply);

// "polling address 3" or "long address 26 61 12 34 56".
std::string describe(const hart::Address& address);

struct RetryPolicy {
    int retries = 2;                          // tries after the first
    std::chrono::milliseconds busyDelay{100}; // wait before trying a busy device again
};

// Runs `once` until it returns a checked reply or throws a final error; after the last try
// the LinkError names the command, the number of tries and the last fault.
hart::Frame withRetries(const hart::Frame& request, const RetryPolicy& policy,
                        const std::function<hart::Frame(const hart::Frame&)>& once);

} // namespace hartlink
