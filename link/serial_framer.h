// Finds frames in the bytes a serial HART modem delivers: noise, at least two preambles, a
// delimiter, then exactly as many bytes as the header announces. Pure byte handling, so that
// both the master and the device side (and tests) share it; the caller owns the clock and
// calls reset() when the gap between two bytes of a frame grows too long.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "hart/frame.h"

namespace hartlink {

class FrameAssembler {
  public:
    // A frame that ended: decoded, or the reason it could not be read.
    struct Result {
        std::optional<hart::Frame> frame;
        std::string error;
    };

    // Feeds one received byte; a Result once a frame (or a garbled one) is complete.
    std::optional<Result> feed(std::uint8_t byte);
    // Drops a partial frame (gap timeout) and hunts for preambles again.
    void reset();
    // Bytes of the current frame from its delimiter on; 0 while hunting.
    [[nodiscard]] std::size_t collected() const { return count_; }

  private:
    // A receiver needs at least two preambles to find the start of a frame.
    static constexpr int kPreamblesNeeded = 2;
    int preambles_ = 0;
    std::array<std::uint8_t, hart::kMaxFrame> frame_{};
    std::size_t count_ = 0;
};

} // namespace hartlink
