/*
 * Checks each reply against the request it answers and runs the retry loop the transports share.
 * checkReply turns a wrong frame type, device or command, or a reply too short for response code
 * and status, into a final LinkError, and a reported communication error or busy code into a
 * RetryableError. withRetries calls the one-shot function, checks its result and repeats only on
 * RetryableError, pausing first for a DeviceBusy.
 */
#include "link/reply.h"

#include <thread>

namespace hartlink {
namespace {

// Names of the communication error bits a device reports in its first reply byte.
struct ErrorBit {
    std::uint8_t mask;
    const char* name;
};
constexpr ErrorBit kCommunicationErrors[] = {
    {0x40, "parity error"           },
    {0x20, "overrun error"          },
    {0x10, "framing error"          },
    {0x08, "check byte error"       },
    {0x02, "receive buffer overflow"},
};

// Joins the names of the set bits in table order; for 0xC8 (0x80, 0x40 and 0x08 set) the result is
// "parity error, check byte error". Bits without a table row are ignored, so a code setting only
// those gives "unspecified".
std::string communicationErrors(std::uint8_t code) {
    std::string out;
    for (const auto& bit : kCommunicationErrors) {
        if ((code & bit.mask) != 0) {
            out += out.empty() ? "" : ", ";
            out += bit.name;
        }
    }
    return out.empty() ? "unspecified" : out;
}

} // namespace

std::string describe(const hart::Address& address) {
    if (!address.isLong) {
        return "polling address " + std::to_string(address.polling);
    }
    return "long address " + hart::hex(address.unique);
}

void checkReply(const hart::Frame& request, const hart::Frame& reply) {
    if (reply.type != hart::FrameType::Reply) {
        throw LinkError(std::string("answer to command ") + std::to_string(request.command) +
                        " is not a reply frame (" +
                        (reply.type == hart::FrameType::Request ? "request" : "burst") +
                        " delimiter)");
    }
    if (!reply.address.sameDevice(request.address)) {
        throw LinkError("reply from " + describe(reply.address) + ", request went to " +
                        describe(request.address));
    }
    if (reply.command != request.command) {
        throw LinkError("reply to command " + std::to_string(reply.command) +
                        ", request was command " + std::to_string(request.command));
    }
    // Byte 0 is read below, and response code and device status take two bytes, so a shorter reply
    // is final rather than retried.
    if (reply.count < 2) {
        throw LinkError("reply to command " + std::to_string(reply.command) +
                        " without response code and device status (byte count " +
                        std::to_string(reply.count) + ")");
    }
    const std::uint8_t code = reply.bytes[0];
    // Tested before the busy code: with the top bit set the byte holds error bits, not a response
    // code.
    if ((code & kCommunicationError) != 0) {
        throw RetryableError("device reports a communication error in the request: " +
                             communicationErrors(code));
    }
    if (code == kBusy) {
        throw DeviceBusy("device busy (response code 32)");
    }
}

hart::Frame withRetries(const hart::Frame& request, const RetryPolicy& policy,
                        const std::function<hart::Frame(const hart::Frame&)>& once) {
    // A negative count acts as 0, so there is always at least one try; the default of 2 gives 3.
    const int tries = 1 + std::max(policy.retries, 0);
    for (int attempt = 1;; ++attempt) {
        // Only RetryableError is caught; any other exception leaves on the first try.
        try {
            auto reply = once(request);
            checkReply(request, reply);
            return reply;
        } catch (const RetryableError& e) {
            if (attempt >= tries) {
                throw LinkError("command " + std::to_string(request.command) + " to " +
                                describe(request.address) + ": " + e.what() + " (" +
                                std::to_string(tries) + (tries == 1 ? " try)" : " tries)"));
            }
            // Only a busy answer waits; a timeout or garbled reply is tried again at once.
            if (dynamic_cast<const DeviceBusy*>(&e) != nullptr) {
                std::this_thread::sleep_for(policy.busyDelay);
            }
        }
    }
}

} // namespace hartlink
